// The INFO table driver: the INFO directory's pointer and item files, the items read into fields, the records read by
// item type, and the slots and registration.
#include "base/gdbfrmts/info/info.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {
namespace infotable {

// Presents an INFO table as one layer of attribute records without geometry. INFFindItemFile
// searches the INFO directory for the item file that belongs to a data file, and INFOpen lets
// ReadItems turn its entries into layer fields and work out the record size and count. INFGetShape
// later fetches a record by its number and passes each item's bytes through ReadValue. Open tables
// hang on the list gFiles, and the slots that take a handle or a layer reach their table through
// Find, so the handle has to come from INFOpen and is of no use after INFClose.
constexpr int kItemBytes = 144;

// One column of the fixed record; the offset counts from zero at the start of the record and the
// width is in bytes. Item i describes field i of the layer, a pairing INFGetShape depends on.
struct Item {
  int offset = 0;
  int width = 0;
  int type = 1;
};

struct INFTable {
  int records = 0;
  int recordSize = 0;
  std::vector<Item> items;
};

// Owns what it points to: Release frees the layers and their array, closes the handle and deletes
// the record.
struct INFFile {
  INFFile* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  INFTable table;
};

INFFile* gFiles = nullptr;
// Promote brings the matching record to the head of the list, so gFiles is the answer after it
// succeeds. A lookup therefore reorders the list.
INFFile* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

bool IsDirectory(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Cuts at the first zero byte and then drops trailing blanks and line ends; leading blanks stay.
// The bytes need no terminator, because n bounds them.
std::string Trimmed(const char* bytes, size_t n) {
  std::string s(bytes, n);
  const size_t zero = s.find('\0');
  if (zero != std::string::npos) s.resize(zero);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

bool PointerName(const char* name, int* number) {
  if (std::strlen(name) != 11 || strncasecmp(name, "arc", 3) != 0 || strcasecmp(name + 7, ".dat") != 0) return false;
  char digits[5] = {name[3], name[4], name[5], name[6], 0};
  char* end = nullptr;
  *number = static_cast<int>(std::strtol(digits, &end, 10));
  // A character that is not part of a number stops strtol before the terminator, so arc00x1.dat is
  // refused.
  return *end == '\0';
}

// The cast through int16_t restores the sign: FF FE gives -2, not 65534.
int Be16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1])); }

// The value of an item's bytes into the field.
void ReadValue(const Item& item, int fieldType, const char* bytes, GDBField* out) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes);
  switch (item.type) {
    // Columns lie side by side in the record without terminators, so types 3 and 4 hand their
    // width to the scanner along with the bytes.
    case 3:
      out->i = ScanInt(bytes, item.width);
      return;
    case 4:
      out->d = ScanDouble(bytes, item.width);
      return;
    case 5:
      // A binary integer with its highest byte first: 00 00 01 2C gives 300. Widths other than 4
      // take the two-byte form.
      out->i = item.width == 4 ? static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3])
                               : Be16(b);
      return;
    case 6:
      if (item.width == 8) {
        uint64_t bits = 0;
        // Shifting the first byte in highest gives the same bits on any machine; they are then
        // copied unchanged into the double.
        for (int i = 0; i < 8; ++i) bits = bits << 8 | b[i];
        std::memcpy(&out->d, &bits, 8);
      } else {
        const uint32_t bits = static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        float f;
        std::memcpy(&f, &bits, 4);
        out->d = f;
      }
      return;
    default:
      // Only a string field holds a pointer in s, so the old text is freed and replaced only
      // there.
      if (fieldType == GDB_FIELD_STRING) {
        GDBFieldFree(GDB_FIELD_STRING, out);
        out->s = _HString(Trimmed(bytes, static_cast<size_t>(item.width)).c_str());
      }
      return;
  }
}

// Builds the layer's fields and the matching items in one pass, then derives the record size and
// count from them. Errors leave by unwinding into INFOpen's trap.
void ReadItems(INFFile* f, const std::string& itemFile, const std::string& dataPath) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  const int64_t size = DKSize(itemFile.c_str());
  // An odd size is only logged; the division below ignores the incomplete entry at the end.
  if (size % kItemBytes != 0) DebugOver(0, "DKSize returned=%d is not multiple of 144\n", static_cast<int>(size));
  DebugOver(1, "NIT File = %s\n", itemFile.c_str());
  FILE* nit = DKOpen(itemFile.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  if (!nit) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
  const int count = static_cast<int>(size / kItemBytes);
  int end = 0;
  for (int k = 0; k < count; ++k) {
    uint8_t d[kItemBytes];
    // A short read ends the list early, and the table goes on with the items read so far.
    if (DKRead(nit, d, int64_t{k} * kItemBytes, kItemBytes) != kItemBytes) break;
    const std::string name = Trimmed(reinterpret_cast<const char*>(d), 16);
    Item item;
    item.width = std::max(0, Be16(d + 16));
    // The file counts columns from 1, so a start of 5 becomes offset 4; a start of 0 or less is
    // held at 0.
    item.offset = std::max(0, Be16(d + 20) - 1);
    const int outputWidth = Be16(d + 26);
    const int decimals = Be16(d + 28);
    item.type = Be16(d + 30);
    int fieldType = GDB_FIELD_STRING;
    switch (item.type) {
      case 1:
      case 2:
        break;
      case 3:
      case 5:
        fieldType = GDB_FIELD_INTEGER;
        break;
      case 4:
      case 6:
        fieldType = GDB_FIELD_DOUBLE;
        break;
      default:
        IMPError(-1, IMP_WARNING,
                 NLSLookup("@_FLD_InTable_EXP_UnknownType_NUM_:Field %s in info table %s has an unknown\ntype (%d), "
                           "and will be treated as character data.\n"),
                 name.c_str(), dataPath.c_str(), item.type);
        // Type 1 sends ReadValue to its text branch, which fits the string field made below.
        item.type = 1;
        break;
    }
    GDBAddAttInfo(layer, name.c_str(), fieldType, nullptr);
    // The field just added is the last one, hence nFields - 1.
    GDBSetFieldFormat(layer, layer->nFields - 1,
                      GDBGenFieldFormat(fieldType, outputWidth, decimals < 0 ? 0 : decimals, 0));
    DebugOver(2, "<Name = `%s', Offset = %d, Size = %d>\n", name.c_str(), item.offset, item.width);
    f->table.items.push_back(item);
    end = std::max(end, item.offset + item.width);
  }
  DKClose(nit);
  // The last item's end, rounded up to an even size.
  const Item* last = f->table.items.empty() ? nullptr : &f->table.items.back();
  int recordSize = last ? last->offset + last->width : 0;
  // Items may be listed out of offset order, so the furthest end counts and not just the last
  // item's. An end of 7 gives a record of 8 bytes after the rounding.
  recordSize = std::max(recordSize, end);
  recordSize += recordSize % 2;
  f->table.recordSize = recordSize;
  const int64_t dataSize = DKSize(dataPath.c_str());
  // The division drops an incomplete last record: 50 bytes in records of 8 make 6. A table without
  // any width has no records, which also avoids dividing by zero.
  f->table.records = recordSize > 0 ? static_cast<int>(dataSize / recordSize) : 0;
  _GDBSetNumShapes(layer, f->table.records);
  DebugOver(2, "<RecordSize = %d, # of Records = %d>\n", recordSize, f->table.records);
}

// Also cleans up after a failed INFOpen, so it copes with a missing handle and with a file the raw
// engine does not know.
void Release(INFFile* f) {
  UnlinkRecord(&gFiles, f);
  for (int i = 0; i < f->layerCount; ++i) GDBLayerFree(f->layers[i]);
  std::free(f->layers);
  if (f->handle) {
    // The trap keeps a failure in the raw engine from skipping DKClose and the delete. The raw
    // side goes first because it still needs the open handle.
    IMPTrapHere([&] {
      if (RawPromote(f->handle)) RawClose(f->handle);
    });
    DKClose(f->handle);
  }
  delete f;
}

// Returns a pointer into the same text, so INFOpen can tell by comparing pointers whether a prefix
// was removed.
const char* Unprefixed(const char* path) { return path && strncasecmp(path, "INF:", 4) == 0 ? path + 4 : path; }

// ---- slots ----

int INFTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  // With the prefix the path as a whole is not a file name, so the prefix alone decides and
  // INFOpen does the real lookup.
  if (probe->kind == GDB_PROBE_MISSING) return strncasecmp(probe->path, "INF:", 4) == 0 ? 1 : 0;
  if (probe->kind != GDB_PROBE_FILE) return 0;
  if (strcasecmp(IMPExtractFilenameRef(probe->path, 0), "stk.adf") == 0) return 0;
  char* item = INFFindItemFile(probe->path);
  const int mine = item ? 1 : 0;
  std::free(item);
  return mine;
}

FILE* INFOpen(const char* path, const char* access) {
  INFFile* f = nullptr;
  const int ok = IMPTrapHere([&] {
    const char* data = Unprefixed(path);
    char* found = data ? INFFindItemFile(data) : nullptr;
    const std::string itemFile = found ? found : "";
    std::free(found);
    if (itemFile.empty())
      IMPError(-1, IMP_ERROR,
               NLSLookup("@UnableFindEntryINFOin_FLN_:Unable to find an entry within INFO for\nthe file %s\n"),
               path ? path : "");
    // The record joins the list before the steps that can fail, so that Release can undo whatever
    // was reached.
    f = new INFFile();
    f->next = gFiles;
    gFiles = f;
    f->handle = DKOpen(data, INF_FORMAT, access && *access ? access : "r");
    if (!f->handle) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    if (data != path) fpRealloc(f->handle, path, INF_FORMAT);
    // The table has no image: zero channels are defined, and the 512 by 512 size describes no
    // data.
    if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    ReadItems(f, itemFile, data);
  });
  if (!ok) {
    if (f) Release(f);
    return nullptr;
  }
  return f->handle;
}

int INFClose(FILE* fp) {
  INFFile* f = Find(fp);
  if (!f) return -1;
  Release(f);
  return 0;
}

int INFSegNext(FILE* fp, int type, int previous) {
  INFFile* f = Find(fp);
  if (!f || type != GDB_SEG_VECTOR) return -1;
  // Segments count from 1, and a previous of 0 or less asks for the first.
  if (previous <= 0) return f->layerCount > 0 ? 1 : -1;
  return previous < f->layerCount ? previous + 1 : -1;
}

GDBLayer_t* INFGetLayer(FILE* fp, int segment) {
  INFFile* f = Find(fp);
  return f && segment >= 1 && segment <= f->layerCount ? f->layers[segment - 1] : nullptr;
}

int INFGetNextShapeId(GDBLayer_t* layer, int previous) {
  INFFile* f = layer ? Find(layer->fp) : nullptr;
  if (!f) return -1;
  // Shape ids run from 1 to the record count; a previous of -1 or 0 leads to 1.
  if (previous < 0) return f->table.records > 0 ? 1 : -1;
  return previous < f->table.records ? previous + 1 : -1;
}

GDBShape* INFGetShape(GDBLayer_t* layer, int id) {
  INFFile* f = layer ? Find(layer->fp) : nullptr;
  if (!f || id < 1 || id > f->table.records) return nullptr;
  std::vector<char> record(static_cast<size_t>(f->table.recordSize), ' ');
  // Record 3 of 8-byte records starts at byte 16. A short read gives null instead of a partly
  // filled shape.
  if (DKRead(f->handle, record.data(), int64_t{id - 1} * f->table.recordSize, f->table.recordSize) !=
      f->table.recordSize)
    return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  for (size_t i = 0; i < f->table.items.size() && static_cast<int>(i) < layer->nFields; ++i) {
    const Item& item = f->table.items[i];
    if (item.offset + item.width > f->table.recordSize) continue;
    ReadValue(item, layer->pasFieldDefn[i].nType, record.data() + item.offset, &shape->pasRecord[i]);
  }
  return shape;
}

StringList INFMetaDataIO(FILE* fp, int mode, int, int, StringList) {
  // Mode 0 alone is answered; the table takes no metadata.
  if (!Find(fp) || mode != 0) return nullptr;
  return AddAuxEntry(nullptr, "LAYER_TYPE", "TABLE");
}

// The names of two files, as names: without regard to case, "/" and "\"
// alike.
bool SameName(std::string a, std::string b) {
  for (std::string* s : {&a, &b})
    for (char& c : *s)
      if (c == '\\') c = '/';
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A path made plain: "." and ".." steps taken, doubled separators one.
std::string Plain(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // Goes one step past the end and supplies a closing separator, so the last name is stored as
  // well.
  for (size_t i = 0; i <= path.size(); ++i) {
    const char c = i < path.size() ? path[i] : '/';
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  std::string out = !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

}  // namespace infotable
}  // namespace

char* INFFindItemFile(const char* dataPath) {
  using namespace infotable;
  if (!dataPath) return nullptr;
  // The INFO directory is a sibling of the data file's folder: for /data/cov/pat.adf it is
  // /data/cov/../info.
  const std::string info = Folder(dataPath) + "/../info";
  if (!IsDirectory(info) || !DKCheck((info + "/arc.dir").c_str())) return nullptr;
  DIR* dir = opendir(info.c_str());
  if (!dir) return nullptr;
  std::string found;
  const std::string wanted = Plain(dataPath);
  while (dirent* e = readdir(dir)) {
    int number = 0;
    if (!PointerName(e->d_name, &number)) continue;
    FILE* pointer = DKOpen((info + "/" + e->d_name).c_str(), GDB_FORMAT_PLAIN_FILE, "r");
    if (!pointer) continue;
    char bytes[81] = {};
    const int64_t got = DKRead(pointer, bytes, 0, 80);
    DKClose(pointer);
    if (got <= 0) continue;
    // The pointer file's text is a path relative to the INFO directory. With "../cov/pat.adf" it
    // becomes /data/cov/../info/../cov/pat.adf, which Plain reduces to /data/cov/pat.adf, the
    // wanted name.
    const std::string named = info + "/" + Trimmed(bytes, static_cast<size_t>(got));
    if (named.size() >= 510) continue;
    if (SameName(Plain(named), wanted)) {
      char item[32];
      // The item file carries the pointer file's number, so arc0012.dat leads to arc0012.nit. The
      // first match ends the search.
      std::snprintf(item, sizeof item, "/arc%04d.nit", number);
      found = info + item;
      break;
    }
  }
  closedir(dir);
  return found.empty() ? nullptr : _HString(found.c_str());
}

void INFRegister() {
  using namespace infotable;
  GDBInfo_s* info = GDBRegister(INF_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->Test = INFTestOpen;
  info->Open = INFOpen;
  info->Close = INFClose;
  info->SegNext = INFSegNext;
  info->GetLayer = INFGetLayer;
  info->GetNextShapeId = INFGetNextShapeId;
  info->GetShape = INFGetShape;
  info->MetaDataIO = INFMetaDataIO;
  std::strcpy(info->ShortName, "INF");
  info->Description = "Arc/Info Table (Info format)";
  // The capabilities are addressed as consecutive 32-bit words counted from 1, so word 1 is
  // HasGeometry and is cleared. The lists depend on the order of the fields in Caps; words in
  // neither list keep what GDBRegister gave them.
  int32_t* words = &info->Caps.HasGeometry;
  for (int w : {3, 5, 7, 8, 9, 12, 16, 17, 18, 19, 23, 30, 31}) words[w - 1] = 1;
  for (int w : {1, 6, 10, 14, 15, 20, 22, 27, 28}) words[w - 1] = 0;
}

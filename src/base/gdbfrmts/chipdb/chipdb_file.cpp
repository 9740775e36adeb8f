// The database file itself: fixed-width fields of the chip pointers and chip headers, their checks, where a name
// leads, opening, creating and reloading, the helpers the other chip files share, and header and pointer access.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/chipdb/chipdb_internal.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"
#include "base/low/utilities.h"

namespace {

// Reads and writes a chip database as a file of 512-byte blocks counted from 1: block 1 holds the
// file header, and a table of fixed-width pointers leads to the chip headers and pixels after it.
// An open takes a free slot of gSlots, checks block 1 against the file's length and ties the
// handle to the slot, so that later calls find their record through cdbInfo. The pointer list is
// read on first need and cached in that record, while chip headers are read from the disk on each
// request. Record, cache and disk must agree, since later checks rely on the record's counts.
const char kMagic[] = "CHIPDB  ";
const char kVersion[] = "TOLVV6.0";
const char kProducer[] = "ZYQ Geomatics";
// Block numbers are kept in int32_t fields, so none may pass 2^31 - 1; below that limit a block
// times 512 fits easily in 64 bits.
constexpr int64_t kMaxBlock = 2147483647;

CDBFileInfo gSlots[CDB_MAX_FILES];

// ---- fields ----

// A real in the field; a value too wide for the fixed form falls back to
// the exponent form rather than running into the next field.
void PutReal(char* field, int width, int precision, double value) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "%*.*f", width, precision, value);
  // Gives up one decimal at a time until the text fits: 12345.678 in width 8 with precision 3
  // needs 9 characters, and so does 1.235E+04, so 1.23E+04 is stored and the other digits are
  // lost.
  for (int p = precision; (n < 0 || n > width) && p >= 0; --p)
    n = std::snprintf(text, sizeof text, "%*.*E", width, p, value);
  if (n < 0 || n > width) n = std::snprintf(text, sizeof text, "%*s", width, "0");
  std::memcpy(field, text, static_cast<size_t>(width));
}
// A full pointer list holds some 50,000 reals: the plain decimal form goes
// straight through from_chars, anything else (a "D" exponent, a sign or
// text after the number) through the runtime's reader.
double GetReal(const char* field, int width) {
  const char* p = field;
  const char* end = field + strnlen(field, static_cast<size_t>(width));
  while (p < end && *p == ' ') ++p;
  const char* last = end;
  while (last > p && last[-1] == ' ') --last;
  double value = 0;
  if (p < last) {
    std::from_chars_result r = std::from_chars(p, last, value);
    // Counts only when the whole trimmed field was used up: for 1.5D+03 from_chars stops at the D
    // with 1.5, and taking that would lose the factor of 1,000.
    if (r.ec == std::errc() && r.ptr == last) return value;
  }
  return ScanDouble(field, width);
}

// Texts of the records go to the file with their bytes as they stand,
// NUL-padded; the record's terminator is never copied over a neighbour.
void PutText(char* field, int width, const char* text) {
  size_t n = strnlen(text, static_cast<size_t>(width));
  std::memcpy(field, text, n);
  std::memset(field + n, 0, static_cast<size_t>(width) - n);
}
// The text needs room for width + 1 bytes, since a full field has no terminator of its own.
void GetText(char* text, const char* field, int width) {
  std::memcpy(text, field, static_cast<size_t>(width));
  text[width] = '\0';
}
int32_t GetInt(const char* field, int width) {
  // Read in 64 bits because 16 digits can exceed an int32_t. A number out of range becomes
  // INT32_MIN instead of its low bits, which would make block 2 of 4294967298; the range checks on
  // header blocks and channel counts then refuse the negative value.
  int64_t v = idbGetInt(field, width);
  return v < INT32_MIN || v > INT32_MAX ? INT32_MIN : static_cast<int32_t>(v);
}

// ---- pointers ----

void FormatPointer(const CDBChipPointer& p, char* b) {
  // These offsets are the file's layout and are repeated in ParsePointer; a field moved in one
  // place only would make existing databases unreadable. The blanks give a defined value to any
  // byte no field covers.
  std::memset(b, ' ', CDB_POINTER_SIZE);
  b[0] = p.state;
  PutText(b + 1, 16, p.name);
  PutText(b + 17, 16, p.date);
  PutReal(b + 33, 18, 11, p.x);
  PutReal(b + 51, 18, 11, p.y);
  PutText(b + 69, 16, p.geosys);
  PutReal(b + 85, 18, 11, p.elevation);
  idbPutInt(b + 103, 16, p.headerBlock);
  PutReal(b + 119, 15, 8, p.pixelSizeX);
  PutReal(b + 134, 15, 8, p.pixelSizeY);
  PutText(b + 149, 20, p.id);
  for (int k = 0; k < 4; ++k) PutReal(b + 169 + 8 * k, 8, 3, p.values[k]);
  b[201] = p.secondImage;
  b[202] = p.mark;
  PutText(b + 203, 16, p.text);
  PutText(b + 219, 16, p.lastUse);
  PutText(b + 235, 16, p.lastUse2);
  // A group takes 16 + 16 + 24 = 56 bytes, so the last one starts at 251 + 336 = 587 and ends at
  // 643, where value1 begins.
  for (int k = 0; k < 7; ++k) {
    char* g = b + 251 + 56 * k;
    PutReal(g, 16, 9, p.groups[k].a);
    PutReal(g + 16, 16, 9, p.groups[k].b);
    PutText(g + 32, 24, p.groups[k].text);
  }
  PutReal(b + 643, 16, 9, p.value1);
  PutReal(b + 659, 16, 9, p.value2);
  PutText(b + 675, 24, p.text2);
}

// Undoes FormatPointer and judges nothing: cdbPointers tests the state and the header block
// afterwards. Reals come back only with the decimals they were written with, so the four values
// keep 3 places at most.
void ParsePointer(const char* b, CDBChipPointer* p) {
  std::memset(p, 0, sizeof *p);
  p->state = b[0];
  GetText(p->name, b + 1, 16);
  GetText(p->date, b + 17, 16);
  p->x = GetReal(b + 33, 18);
  p->y = GetReal(b + 51, 18);
  GetText(p->geosys, b + 69, 16);
  p->elevation = GetReal(b + 85, 18);
  p->headerBlock = GetInt(b + 103, 16);
  p->pixelSizeX = GetReal(b + 119, 15);
  p->pixelSizeY = GetReal(b + 134, 15);
  GetText(p->id, b + 149, 20);
  for (int k = 0; k < 4; ++k) p->values[k] = GetReal(b + 169 + 8 * k, 8);
  p->secondImage = b[201];
  p->mark = b[202];
  GetText(p->text, b + 203, 16);
  GetText(p->lastUse, b + 219, 16);
  GetText(p->lastUse2, b + 235, 16);
  for (int k = 0; k < 7; ++k) {
    const char* g = b + 251 + 56 * k;
    p->groups[k].a = GetReal(g, 16);
    p->groups[k].b = GetReal(g + 16, 16);
    GetText(p->groups[k].text, g + 32, 24);
  }
  p->value1 = GetReal(b + 643, 16);
  p->value2 = GetReal(b + 659, 16);
  GetText(p->text2, b + 675, 24);
}

// ---- chip headers ----

void FormatChipHeader(const CDBChipHeader& h, char* b) {
  std::memset(b, ' ', CDB_CHIP_HEADER_SIZE);
  PutText(b, 64, h.text);
  PutText(b + 64, 64, h.sourceChannels);
  PutText(b + 128, 64, h.description);
  idbPutInt(b + 192, 8, h.channels);
  const char* type = idbTypeText(h.type);
  // A type for which idbTypeText gives null is written as 8U, so the field is never left blank.
  idbPutText(b + 200, 8, type ? type : "8U");
  idbPutInt(b + 208, 8, h.width);
  idbPutInt(b + 216, 8, h.height);
  PutReal(b + 224, 16, 9, h.centreLongitude);
  PutReal(b + 240, 16, 9, h.centreLatitude);
  PutText(b + 256, 64, h.sourceFile);
  PutReal(b + 320, 16, 9, h.value);
  idbPutInt(b + 336, 16, h.pixelBlock);
  idbPutInt(b + 352, 16, h.pixelBlocks);
  b[368] = h.secondMark;
  idbPutInt(b + 369, 16, h.secondBlock);
  idbPutInt(b + 385, 16, h.secondBlocks);
  PutReal(b + 401, 8, 3, h.values[0]);
  PutReal(b + 409, 16, 9, h.values[1]);
  PutReal(b + 425, 16, 9, h.values[2]);
  idbPutInt(b + 441, 8, h.secondWidth);
  idbPutInt(b + 449, 8, h.secondHeight);
  idbPutInt(b + 457, 16, h.uses);
  idbPutInt(b + 473, 16, h.successes);
  for (int k = 0; k < 6; ++k) PutReal(b + 489 + 16 * k, 16, 9, h.sums[k]);
  PutText(b + 585, 256, h.projection);
  PutReal(b + 841, 16, 9, h.upperLeftX);
  PutReal(b + 857, 16, 9, h.upperLeftY);
  PutReal(b + 873, 16, 9, h.pixelSizeX);
  PutReal(b + 889, 16, 9, h.lineStepY);
}

// Uses the offsets of FormatChipHeader and checks nothing; ChipHeaderProblem must pass the result
// before its sizes serve to place or allocate pixels.
void ParseChipHeader(const char* b, CDBChipHeader* h) {
  std::memset(h, 0, sizeof *h);
  GetText(h->text, b, 64);
  GetText(h->sourceChannels, b + 64, 64);
  GetText(h->description, b + 128, 64);
  h->channels = GetInt(b + 192, 8);
  h->type = idbTypeOfText(b + 200);
  h->width = GetInt(b + 208, 8);
  h->height = GetInt(b + 216, 8);
  h->centreLongitude = GetReal(b + 224, 16);
  h->centreLatitude = GetReal(b + 240, 16);
  GetText(h->sourceFile, b + 256, 64);
  h->value = GetReal(b + 320, 16);
  h->pixelBlock = GetInt(b + 336, 16);
  h->pixelBlocks = GetInt(b + 352, 16);
  h->secondMark = b[368];
  h->secondBlock = GetInt(b + 369, 16);
  h->secondBlocks = GetInt(b + 385, 16);
  h->values[0] = GetReal(b + 401, 8);
  h->values[1] = GetReal(b + 409, 16);
  h->values[2] = GetReal(b + 425, 16);
  h->secondWidth = GetInt(b + 441, 8);
  h->secondHeight = GetInt(b + 449, 8);
  h->uses = GetInt(b + 457, 16);
  h->successes = GetInt(b + 473, 16);
  for (int k = 0; k < 6; ++k) h->sums[k] = GetReal(b + 489 + 16 * k, 16);
  GetText(h->projection, b + 585, 256);
  h->upperLeftX = GetReal(b + 841, 16);
  h->upperLeftY = GetReal(b + 857, 16);
  h->pixelSizeX = GetReal(b + 873, 16);
  h->lineStepY = GetReal(b + 889, 16);
}

// The image of `blocks` blocks from `first` lies after the pointer table
// and within the blocks in use, and holds its pixels.
bool ImageFits(const CDBFileInfo* info, int64_t first, int64_t blocks, int channels, int type, int64_t width,
               int64_t height) {
  if (width < 0 || height < 0 || blocks < 0) return false;
  // An image without pixels needs no blocks, so its first block is not looked at.
  if (width == 0 || height == 0) return true;
  const int64_t tableEnd = int64_t{info->firstPointerBlock} + info->pointerBlocks;
  // Besides lying in the right place, the blocks must suffice: 3 channels of one-byte samples over
  // 100 x 100 pixels are 30,000 bytes, so 59 blocks are needed. The sums are in 64 bits and cannot
  // wrap near block 2^31.
  return first >= tableEnd && first + blocks - 1 <= info->lastBlock &&
         cdbImageBlocks(channels, type, width, height) <= blocks;
}

// What is wrong with the counts, sizes and blocks of a chip header, null
// when nothing is.
const char* ChipHeaderProblem(const CDBFileInfo* info, const CDBChipPointer& p, const CDBChipHeader& h) {
  // Zero sizes must be refused here, because ImageFits lets an empty image through.
  if (h.channels < 1 || h.channels > 65536 || h.width < 1 || h.height < 1)
    return MkName("chip header at block %d: %d channels of %d x %d", p.headerBlock, h.channels, h.width, h.height);
  // A chip header takes its own block and the next one, so with a header at block 102 the pixels
  // start at 104 or later; a lower start would overlay the header.
  if (h.pixelBlock < int64_t{p.headerBlock} + 2 ||
      !ImageFits(info, h.pixelBlock, h.pixelBlocks, h.channels, h.type, h.width, h.height))
    return MkName("chip header at block %d: pixels in blocks %d + %d", p.headerBlock, h.pixelBlock, h.pixelBlocks);
  // The second image may be missing: when either side is 0, its blocks are not checked. When
  // present, it has the channels and type of the main image.
  if (h.secondWidth < 0 || h.secondHeight < 0 || h.secondBlocks < 0 ||
      (h.secondWidth > 0 && h.secondHeight > 0 &&
       (h.secondBlock < int64_t{p.headerBlock} + 2 ||
        !ImageFits(info, h.secondBlock, h.secondBlocks, h.channels, h.type, h.secondWidth, h.secondHeight))))
    return MkName("chip header at block %d: second image of %d x %d in blocks %d + %d", p.headerBlock, h.secondWidth,
                  h.secondHeight, h.secondBlock, h.secondBlocks);
  return nullptr;
}

// ---- names ----

std::string Parameter(const char* key) {
  char value[66] = {};
  if (IMPGetChar(key, value, 64) != 0) return "";
  std::string text = value;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool HasDirectory(const std::string& name) {
  // A closing bracket, or a colon in second place as in C:chips, also marks a name that says where
  // it lies, and DBDISK is then not put before it.
  return name.find_first_of("/\\]") != std::string::npos || (name.size() > 1 && name[1] == ':');
}

bool HasExtension(const std::string& name) {
  size_t cut = name.find_last_of("/\\]");
  // Only a dot after the last separator counts: v1.2/chips has no extension, v1.2/chips.cdb has
  // one.
  size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (cut == std::string::npos || dot > cut);
}

std::string WithDatabaseFolder(const std::string& name) {
  if (HasDirectory(name)) return name;
  std::string folder = Parameter("DBDISK");
  if (folder.empty()) return name;
  char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// The file an open of the name opens: with the "DBDISK" folder, else
// with ".cdb" added, else the name as given.
std::string OpenName(const char* given) {
  std::string name = WithDatabaseFolder(given);
  // The order decides between neighbours: a file with the plain name wins over one with .cdb
  // added. When neither exists, the folder is dropped again and the open tries the name as given.
  if (DKCheck(name.c_str())) return name;
  name += ".cdb";
  return DKCheck(name.c_str()) ? name : given;
}

void EnsureRuntime() {
  if (!IMPInitialized) IMPInit("Unknown", IMP_FLAG_NOCONSOLE | IMP_FLAG_TRAPPABLE, 0, nullptr);
}

// ---- open and close ----

void FreePointers(CDBFileInfo* info) {
  if (!info->pointers) return;
  // Walks to the null after the last entry and does not consult chipCount, so the list must have
  // no gaps.
  for (CDBChipPointer** p = info->pointers; *p; ++p) std::free(*p);
  std::free(info->pointers);
  info->pointers = nullptr;
}

// The cache is freed first, since resetting the record drops its link to the list. The fresh
// record has writable at -1, which frees the slot; closing the handle is left to the caller.
void ReleaseSlot(CDBFileInfo* info) {
  FreePointers(info);
  *info = CDBFileInfo();
}

// Block 1 into the record, every count and block checked.
void LoadFileHeader(CDBFileInfo* info, const char* b, int64_t length) {
  // All four stay in 64 bits until checked, so a huge number is refused rather than cut to a
  // plausible one. The last block must begin inside the file: with 1,024 bytes 2 passes and 3 does
  // not. Once there are chips, it must also take in the two blocks of a header after the table.
  const int64_t last = idbGetInt(b + CDBH_LAST_BLOCK, 16);
  const int64_t first = idbGetInt(b + CDBH_POINTER_START, 16);
  const int64_t blocks = idbGetInt(b + CDBH_POINTER_BLOCKS, 16);
  const int64_t count = idbGetInt(b + CDBH_CHIP_COUNT, 16);
  if (first < 2 || blocks < 1 || first + blocks > kMaxBlock)
    cdbDamaged(info, MkName("pointer table of %s blocks", PrintInt64(blocks)));
  // Only whole pointers count, so the division rounds down, and CDB_MAX_CHIPS is the ceiling
  // however large the table is.
  const int64_t capacity = std::min<int64_t>(CDB_MAX_CHIPS, blocks * 512 / CDB_POINTER_SIZE);
  if (count < 0 || count > capacity) cdbDamaged(info, MkName("%s chips", PrintInt64(count)));
  // Every block up to the last one used exists, so that no later step
  // reads or allocates beyond what the file holds.
  if (last < 1 || last > kMaxBlock || (last - 1) * 512 >= std::max<int64_t>(length, 512) ||
      (count > 0 && last < first + blocks + 1))
    cdbDamaged(info, MkName("last block %s", PrintInt64(last)));
  // Reached only when every check has passed, as cdbDamaged does not return. A refused header thus
  // leaves the record as it was, which cdbReload and CDBFileHeaderIO rely on.
  info->lastBlock = static_cast<int32_t>(last);
  info->firstPointerBlock = static_cast<int32_t>(first);
  info->pointerBlocks = static_cast<int32_t>(blocks);
  info->chipCount = static_cast<int32_t>(count);
  std::memcpy(info->updated, b + CDBH_UPDATED, 18);
}

FILE* OpenDatabase(const char* given, const char* access) {
  EnsureRuntime();
  if (!given) given = "";
  if (!access || (access[0] != 'r' && access[0] != 'R')) IMPErrChar(43, IMP_ERROR, "pszAccess", access ? access : "");
  // Only r+, in either case, opens for update; any other access that starts with r opens for
  // reading.
  const bool update = strcasecmp(access, "r+") == 0;
  int slot = -1;
  for (int s = 0; s < CDB_MAX_FILES && slot < 0; ++s)
    if (gSlots[s].writable < 0) slot = s;
  if (slot < 0) IMPErrInt(13, IMP_ERROR, "CDBLUNSIZ", CDB_MAX_FILES, -1);

  const std::string name = OpenName(given);
  // A handle of its own: the table of open databases, not the disk layer,
  // decides who shares it.
  FILE* fp = DKOpen(name.c_str(), CDB_FILE_TYPE, update ? "r+u" : "ru");
  if (!fp) IMPErrChar(3, IMP_ERROR, "pszChipDBname", name.c_str());
  // Until its fp is cleared, every way out gives the slot back and closes the file. The close runs
  // in a trap of its own so that an error there does not leave the destructor.
  struct Guard {
    FILE* fp;
    CDBFileInfo* info;
    ~Guard() {
      if (!fp) return;
      FILE* f = fp;
      ReleaseSlot(info);
      IMPTrapHere([&] { DKClose(f); });
    }
  } guard{fp, &gSlots[slot]};
  CDBFileInfo* info = &gSlots[slot];
  info->fp = fp;
  info->writable = update ? 1 : 0;
  fpSETindex(fp, slot);
  struct stat status;
  // Device and inode identify the file whatever path led to it; cdbFindOpen matches on them.
  if (fstat(fileno(fp), &status) == 0) {
    info->device = static_cast<uint64_t>(status.st_dev);
    info->inode = static_cast<uint64_t>(status.st_ino);
  }

  char block[CDB_CHIP_HEADER_SIZE] = {};
  // The buffer is longer than block 1, but a new database holds just 512 bytes, so a short read is
  // normal down to that length.
  int64_t got = DKRead(fp, block, 0, sizeof block);
  if (got < 512 || strncasecmp(block, kMagic, 8) != 0) IMPErrChar(177, IMP_ERROR, "pszChipDBname", name.c_str());
  LoadFileHeader(info, block, idbDiskLength(fp));
  guard.fp = nullptr;
  return fp;
}

FILE* CreateDatabase(const char* given) {
  EnsureRuntime();
  if (!given) given = "";
  std::string name = WithDatabaseFolder(given);
  if (!HasExtension(name)) name += ".cdb";
  // Creation must stop here for an existing file, because opening it with w+ would empty it.
  if (DKCheck(name.c_str())) IMPErrChar(2, IMP_ERROR, "pszChipDBName", name.c_str());
  {
    FILE* fp = DKOpen(name.c_str(), CDB_FILE_TYPE, "w+u");
    if (!fp) IMPErrChar(3, IMP_ERROR, "pszChipDBName", name.c_str());
    DKCloser closer(fp);
    char b[512];
    std::memset(b, ' ', sizeof b);
    std::memcpy(b + CDBH_MAGIC, kMagic, 8);
    std::memcpy(b + CDBH_VERSION, kVersion, 8);
    // A new database ends at block 1: its pointer table is announced at block 2 but not yet on the
    // disk, and LoadFileHeader asks for those blocks only once there are chips.
    idbPutInt(b + CDBH_LAST_BLOCK, 16, 1);
    idbPutText(b + CDBH_NAME, 64, given);
    PutText(b + CDBH_PRODUCER, 32, kProducer);
    idbPutDate(b + CDBH_CREATED);
    idbPutDate(b + CDBH_UPDATED);
    idbPutInt(b + CDBH_POINTER_START, 16, 2);
    idbPutInt(b + CDBH_POINTER_BLOCKS, 16, CDB_POINTER_BLOCKS);
    idbPutInt(b + CDBH_CHIP_COUNT, 16, 0);
    if (DKWrite(fp, b, 0, sizeof b) != static_cast<int64_t>(sizeof b)) IMPErrChar(339, IMP_ERROR, "FILE", name.c_str());
    if (closer.Close() != 0) IMPErrChar(339, IMP_ERROR, "FILE", name.c_str());
  }
  return OpenDatabase(name.c_str(), "r+");
}

}  // namespace

// ---- shared helpers ----

CDBFileInfo* cdbInfo(FILE* fp) {
  if (!fp || !fpValidate(fp)) IMPErrChar(29, IMP_ERROR, "fpCDB", "");
  const int index = fp2index(fp);
  // The index is tested before it is used, and the slot must hold this very handle, so an outdated
  // index cannot lead to the record of another database.
  if (fp2type(fp) != CDB_FILE_TYPE || index < 0 || index >= CDB_MAX_FILES || gSlots[index].writable < 0 ||
      gSlots[index].fp != fp)
    IMPErrChar(12, IMP_ERROR, "fpCDB", fp2name(fp));
  return &gSlots[index];
}

FILE* cdbFindOpen(const char* name, int update) {
  struct stat status;
  // The name is resolved as an open would do it, so a short name and a full path meet at the same
  // file. Free slots have writable at -1 and match neither kind of access.
  if (stat(OpenName(name ? name : "").c_str(), &status) != 0) return nullptr;
  for (CDBFileInfo& slot : gSlots)
    if (slot.writable == (update ? 1 : 0) && slot.device == static_cast<uint64_t>(status.st_dev) &&
        slot.inode == static_cast<uint64_t>(status.st_ino))
      return slot.fp;
  return nullptr;
}

void cdbDamaged(CDBFileInfo* info, const char* what) {
  IMPError(177, IMP_ERROR, NLSLookup("@ChipDBDamaged_FLN_:The chip database %s is damaged:\n%s.\n"),
           info && info->fp ? fp2name(info->fp) : "", what);
  std::abort();
}

int cdbSampleSize(int type) { return idbSampleSize(type); }

int64_t cdbImageBlocks(int channels, int type, int64_t width, int64_t height) {
  if (channels <= 0 || width <= 0 || height <= 0) return 0;
  // At most 2^16 x 4 x 2^31 x 2^31 bytes: beyond 64 bits, so in 128.
  __int128 bytes = static_cast<__int128>(channels) * cdbSampleSize(type) * width * height;
  // Rounds up, so 513 bytes take 2 blocks. A result beyond 64 bits becomes INT64_MAX, which is
  // more than any block count held in an int32_t.
  __int128 blocks = (bytes + 511) / 512;
  return blocks > INT64_MAX ? INT64_MAX : static_cast<int64_t>(blocks);
}

CDBChipPointer** cdbPointers(CDBFileInfo* info) {
  // The list belongs to the record: callers may change its entries but must not free them, nor
  // keep them past a reload or the close.
  if (info->pointers) return info->pointers;
  const int count = info->chipCount;
  // The zeros from calloc end the list properly however far loading got, so Owner can free a
  // half-filled one.
  auto** list = static_cast<CDBChipPointer**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(CDBChipPointer*)));
  struct Owner {
    CDBChipPointer** list;
    ~Owner() {
      if (!list) return;
      for (CDBChipPointer** p = list; *p; ++p) std::free(*p);
      std::free(list);
    }
  } owner{list};
  if (count > 0) {
    const int64_t bytes = int64_t{count} * CDB_POINTER_SIZE;
    std::vector<char> area(static_cast<size_t>(bytes));
    if (DKRead(info->fp, area.data(), (int64_t{info->firstPointerBlock} - 1) * 512, bytes) != bytes)
      IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
    const int64_t tableEnd = int64_t{info->firstPointerBlock} + info->pointerBlocks;
    for (int i = 0; i < count; ++i) {
      auto* p = static_cast<CDBChipPointer*>(std::malloc(sizeof(CDBChipPointer)));
      ParsePointer(&area[static_cast<size_t>(i) * CDB_POINTER_SIZE], p);
      // Entered before it is tested, so that Owner frees it too when cdbDamaged ends the load.
      // Deleted chips, state D, keep their place, because a chip's number is its position in the
      // table.
      list[i] = p;
      if ((p->state != 'A' && p->state != 'D') || p->headerBlock < tableEnd ||
          int64_t{p->headerBlock} + 1 > info->lastBlock)
        cdbDamaged(info, MkName("pointer of chip %d (state %c, header block %d)", i, p->state, p->headerBlock));
    }
  }
  // Set only when the list is complete; after a failed load it stays null and the next call reads
  // the table again.
  info->pointers = list;
  owner.list = nullptr;
  return list;
}

void cdbStampUpdate(CDBFileInfo* info) {
  char date[18];
  idbPutDate(date);
  date[16] = date[17] = ' ';
  // The date counts minutes: the many writes of one change rewrite it once.
  if (std::memcmp(date, info->updated, 18) == 0) return;
  if (DKWrite(info->fp, date, CDBH_UPDATED, 18) != 18) IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
  std::memcpy(info->updated, date, 18);
}

void cdbWritePointerRange(CDBFileInfo* info, int first, int count) {
  CDBChipPointer** list = cdbPointers(info);
  // The record's chipCount must already include new chips when their pointers are written.
  if (first < 0 || count < 0 || int64_t{first} + count > info->chipCount)
    IMPErrInt(187, IMP_ERROR, "nChip_no", first + count - 1, -1);
  if (count > 0) {
    const int64_t bytes = int64_t{count} * CDB_POINTER_SIZE;
    std::vector<char> area(static_cast<size_t>(bytes));
    for (int i = 0; i < count; ++i) FormatPointer(*list[first + i], &area[static_cast<size_t>(i) * CDB_POINTER_SIZE]);
    // Pointers follow one another without regard to block limits: with the table at block 2, chip
    // n starts at byte 512 + n * CDB_POINTER_SIZE.
    const int64_t at = (int64_t{info->firstPointerBlock} - 1) * 512 + int64_t{first} * CDB_POINTER_SIZE;
    if (DKWrite(info->fp, area.data(), at, bytes) != bytes) IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
  }
  cdbStampUpdate(info);
}

void cdbWritePointers(CDBFileInfo* info) { cdbWritePointerRange(info, 0, info->chipCount); }

// The last block goes first: if the second write fails after both have grown, the file has blocks
// no chip uses, whereas the reverse order could leave chips beyond the last block. The blocks must
// exist by then, or the next open refuses the header.
void cdbWriteCounts(CDBFileInfo* info) {
  char field[16];
  idbPutInt(field, 16, info->lastBlock);
  if (DKWrite(info->fp, field, CDBH_LAST_BLOCK, 16) != 16) IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
  idbPutInt(field, 16, info->chipCount);
  if (DKWrite(info->fp, field, CDBH_CHIP_COUNT, 16) != 16) IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
}

void cdbCoverBlocks(CDBFileInfo* info, int64_t lastBlock) {
  // Only the missing tail is written: covering block 10 takes 5,120 bytes, so a file of 4,600 gets
  // 520 zeros and a longer one is left alone.
  const int64_t length = idbDiskLength(info->fp);
  const int64_t end = lastBlock * 512;
  if (length >= 0 && length < end && DKZeroFill(info->fp, length, end - length) != 0)
    IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
}

CDBChipPointer* cdbLiveChip(CDBFileInfo* info, int chip) {
  CDBChipPointer** list = cdbPointers(info);
  if (chip < 0 || chip >= info->chipCount || list[chip]->state != 'A') IMPErrInt(187, IMP_ERROR, "nChip_no", chip, -1);
  return list[chip];
}

void cdbRequireWritable(CDBFileInfo* info) {
  if (info->writable != 1) IMPErrMsg(46, IMP_ERROR);
}

void cdbReadChipHeader(CDBFileInfo* info, int chip, CDBChipHeader* header) {
  // Deleted chips are accepted here; callers that want only chips in use look at the state first.
  if (chip < 0 || chip >= info->chipCount) IMPErrInt(187, IMP_ERROR, "nChip_no", chip, -1);
  const CDBChipPointer* p = cdbPointers(info)[chip];
  char b[CDB_CHIP_HEADER_SIZE];
  if (DKRead(info->fp, b, (int64_t{p->headerBlock} - 1) * 512, sizeof b) != static_cast<int64_t>(sizeof b))
    cdbDamaged(info, MkName("chip header at block %d", p->headerBlock));
  ParseChipHeader(b, header);
  // The record is filled before it is judged, so its contents must not be used after an error.
  if (const char* problem = ChipHeaderProblem(info, *p, *header)) cdbDamaged(info, problem);
}

// Writes at the block it is given without comparing it with the pointers or checking the header;
// CDBChipHeaderIO does that before it comes here.
void cdbWriteChipHeaderAt(CDBFileInfo* info, int32_t block, const CDBChipHeader* header) {
  char b[CDB_CHIP_HEADER_SIZE];
  FormatChipHeader(*header, b);
  if (DKWrite(info->fp, b, (int64_t{block} - 1) * 512, sizeof b) != static_cast<int64_t>(sizeof b))
    IMPErrChar(339, IMP_ERROR, "FILE", fp2name(info->fp));
  cdbStampUpdate(info);
}

void cdbWriteChipHeader(CDBFileInfo* info, int chip, const CDBChipHeader* header) {
  if (chip < 0 || chip >= info->chipCount) IMPErrInt(187, IMP_ERROR, "nChip_no", chip, -1);
  cdbWriteChipHeaderAt(info, cdbPointers(info)[chip]->headerBlock, header);
}

void cdbReload(CDBFileInfo* info) {
  // The cache goes first, so no old pointer survives even if the reading fails. An error ends in
  // the trap, and the counts then stay as they were.
  FreePointers(info);
  IMPTrapHere([&] {
    char b[512] = {};
    DKRead(info->fp, b, 0, sizeof b);
    LoadFileHeader(info, b, idbDiskLength(info->fp));
  });
}

// ---- the public operations ----

FILE* CDBCreate(const char* name) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return CreateDatabase(name); });
}

FILE* CDBOpen(const char* name, const char* access) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return OpenDatabase(name, access); });
}

int CDBClose(FILE* fp) {
  if (IMPTrap([&] {
        CDBFileInfo* info = cdbInfo(fp);
        // Chip data sets that share the database hold references of it.
        if (fpGetRefCount(fp) > 1) {
          // Only this reference goes; the slot and its cache stay for the other holders.
          fpDereference(fp);
          return;
        }
        // The raw engine lets go while the handle is still open, and the slot is freed before
        // DKClose, so an error in that call cannot leave it taken.
        RawClose(fp);
        ReleaseSlot(info);
        DKClose(fp);
      }))
    return 0;
  // A failure without an error number gives 1, so it cannot look like success.
  return imp_errno ? imp_errno : 1;
}

int CDBFileHeaderIO(FILE* fp, int func, CDBFileHeader* header) {
  CDBFileInfo* info = cdbInfo(fp);
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "nFunc", func, -1);
  char b[512];
  if (func == 0) {
    std::memset(b, 0, sizeof b);
    DKRead(fp, b, 0, sizeof b);
    std::memset(header, 0, sizeof *header);
    GetText(header->magic, b + CDBH_MAGIC, 8);
    GetText(header->version, b + CDBH_VERSION, 8);
    header->lastBlock = GetInt(b + CDBH_LAST_BLOCK, 16);
    GetText(header->name, b + CDBH_NAME, 64);
    GetText(header->producer, b + CDBH_PRODUCER, 32);
    GetText(header->text1, b + CDBH_TEXT1, 64);
    GetText(header->text2, b + CDBH_TEXT2, 64);
    GetText(header->created, b + CDBH_CREATED, 18);
    GetText(header->updated, b + CDBH_UPDATED, 18);
    header->firstPointerBlock = GetInt(b + CDBH_POINTER_START, 16);
    header->pointerBlocks = GetInt(b + CDBH_POINTER_BLOCKS, 16);
    header->chipCount = GetInt(b + CDBH_CHIP_COUNT, 16);
    return 0;
  }
  cdbRequireWritable(info);
  // Block 1 is rebuilt whole from the record passed in, so a caller that wants to change one field
  // reads the header first and passes the others back.
  std::memset(b, ' ', sizeof b);
  PutText(b + CDBH_MAGIC, 8, header->magic);
  PutText(b + CDBH_VERSION, 8, header->version);
  idbPutInt(b + CDBH_LAST_BLOCK, 16, header->lastBlock);
  PutText(b + CDBH_NAME, 64, header->name);
  PutText(b + CDBH_PRODUCER, 32, header->producer);
  PutText(b + CDBH_TEXT1, 64, header->text1);
  PutText(b + CDBH_TEXT2, 64, header->text2);
  PutText(b + CDBH_CREATED, 18, header->created);
  PutText(b + CDBH_UPDATED, 18, header->updated);
  idbPutInt(b + CDBH_POINTER_START, 16, header->firstPointerBlock);
  idbPutInt(b + CDBH_POINTER_BLOCKS, 16, header->pointerBlocks);
  idbPutInt(b + CDBH_CHIP_COUNT, 16, header->chipCount);
  // The record follows what is written, checked as an open checks it; a
  // header the file cannot hold is refused before it reaches the disk.
  CDBFileInfo checked;
  checked.fp = fp;
  if (strncasecmp(b, kMagic, 8) != 0) IMPErrChar(187, IMP_ERROR, "magic", header->magic);
  LoadFileHeader(&checked, b, idbDiskLength(fp));
  if (DKWrite(fp, b, 0, sizeof b) != static_cast<int64_t>(sizeof b)) IMPErrChar(339, IMP_ERROR, "FILE", fp2name(fp));
  // The cached list fits one chip count and one table start; when either changes it is dropped and
  // read again on next need, and pointers handed out earlier are no longer valid.
  if (checked.chipCount != info->chipCount || checked.firstPointerBlock != info->firstPointerBlock) FreePointers(info);
  info->lastBlock = checked.lastBlock;
  info->firstPointerBlock = checked.firstPointerBlock;
  info->pointerBlocks = checked.pointerBlocks;
  info->chipCount = checked.chipCount;
  std::memcpy(info->updated, checked.updated, 18);
  return 0;
}

// A read hands out the cache itself, not a copy. A write with a null list, or with the cache as
// the list, stores the entries as they stand, so changes made in place reach the disk that way.
int CDBChipPointerIO(FILE* fp, int func, CDBChipPointer** list, CDBChipPointer*** out) {
  return IMPTrap([&] {
    CDBFileInfo* info = cdbInfo(fp);
    if (func == 0) {
      CDBChipPointer** cached = cdbPointers(info);
      if (out) *out = cached;
      return;
    }
    if (func != 1) IMPErrInt(43, IMP_ERROR, "nFunc", func, -1);
    cdbRequireWritable(info);
    CDBChipPointer** cached = cdbPointers(info);
    if (list && list != cached) {
      // One pointer per chip, each naming a header block the file
      // holds: anything else would lose chips or point into others.
      int count = 0;
      while (list[count] && count <= info->chipCount) ++count;
      // The list must end with a null right after chipCount entries; a shorter or longer one is
      // refused.
      if (count != info->chipCount) IMPErrInt(187, IMP_ERROR, "nChips", count, -1);
      const int64_t tableEnd = int64_t{info->firstPointerBlock} + info->pointerBlocks;
      for (int i = 0; i < count; ++i)
        if ((list[i]->state != 'A' && list[i]->state != 'D') || list[i]->headerBlock < tableEnd ||
            int64_t{list[i]->headerBlock} + 1 > info->lastBlock)
          IMPErrInt(187, IMP_ERROR, "nChip_no", i, -1);
      // Copied only after every entry has passed, so a refused list changes nothing. The cached
      // entries keep their addresses and take over the contents.
      for (int i = 0; i < count; ++i) *cached[i] = *list[i];
    }
    cdbWritePointers(info);
  })
             ? 0
             : -1;
}

int CDBChipHeaderIO(FILE* fp, int func, int chip, CDBChipHeader* header) {
  return IMPTrap([&] {
    CDBFileInfo* info = cdbInfo(fp);
    if (func == 0) {
      cdbReadChipHeader(info, chip, header);
      return;
    }
    if (func != 1) IMPErrInt(43, IMP_ERROR, "nFunc", func, -1);
    cdbRequireWritable(info);
    // A header that would put the chip's pixels outside its blocks
    // never reaches the file.
    if (chip >= 0 && chip < info->chipCount)
      if (const char* problem = ChipHeaderProblem(info, *cdbPointers(info)[chip], *header))
        IMPError(187, IMP_ERROR, "%s", problem);
    // A chip number out of range skips the check above and is refused in this call with error 187,
    // before anything is written.
    cdbWriteChipHeader(info, chip, header);
  })
             ? 0
             : -1;
}

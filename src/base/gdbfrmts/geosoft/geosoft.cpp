// The Geosoft grid driver: the header read, checked and written, the rows scaled to reals and back behind a function
// channel, georeferencing from the origins and spacings, the label as channel description, creation and options.
#include "base/gdbfrmts/geosoft/geosoft.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

// The header and the values are stored least significant byte first, as
// this machine holds them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the grid layout is read in the machine's byte order");

namespace {

// One above the smallest int32_t. CreateFile puts it into reserved slots of the carried block, and
// into the four statistics slots only when the storage type is an integer one.
constexpr int32_t kNoValue = -2147483647;

// One record per open grid, linked through `next`. OpenFile gives the address of `header` to the
// function channel, so a record has to stay where it is while its handle is open. `row` is a
// scratch buffer that reads and writes share.
struct GGFFileInfo {
  GGFFileInfo* next = nullptr;
  FILE* handle = nullptr;
  GGFHeader_t header;
  std::vector<uint8_t> row;  // one stored row
};

GGFFileInfo* gFiles = nullptr;

// Relies on Promote leaving the matching record at the head of the list, which is why the head
// itself is returned. A null or unknown handle gives nullptr.
GGFFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Copying bytes avoids misaligned access: the doubles of the header start at byte 20, which is not
// a multiple of 8.
template <class T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Put(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The storage type of an element size and sign flag, 0 when unsupported.
int StorageType(int elementSize, int signFlag) {
  // Types 1 to 4 are unsigned byte, signed 16-bit, unsigned 16-bit and float. The table kSizes in
  // CreateFile is the inverse of this mapping, so the two must change together.
  if (elementSize == 1 && signFlag == 0) return 1;
  if (elementSize == 2 && signFlag == 1) return 2;
  if (elementSize == 2 && signFlag == 0) return 3;
  if (elementSize == 4 && signFlag == 2) return 4;
  return 0;
}

// Copies the fields without judging them; Check and OpenFile do that afterwards. The last byte of
// each text becomes a terminator, so a text that fills its field loses its final character.
// `storageType` is derived here and has no place of its own in the file. The carried bytes are
// kept raw so that a later Encode writes them back unchanged.
void Decode(const uint8_t* b, GGFHeader_t* h) {
  h->elementSize = Get<int32_t>(b);
  h->signFlag = Get<int32_t>(b + 4);
  h->columns = Get<int32_t>(b + 8);
  h->rows = Get<int32_t>(b + 12);
  h->sense = Get<int32_t>(b + 16);
  h->xSpacing = Get<double>(b + 20);
  h->ySpacing = Get<double>(b + 28);
  h->xOrigin = Get<double>(b + 36);
  h->yOrigin = Get<double>(b + 44);
  h->rotation = Get<double>(b + 52);
  h->base = Get<double>(b + 60);
  h->multiplier = Get<double>(b + 68);
  std::memcpy(h->label, b + 76, sizeof h->label);
  h->label[sizeof h->label - 1] = '\0';
  std::memcpy(h->mapNumber, b + 124, sizeof h->mapNumber);
  h->mapNumber[sizeof h->mapNumber - 1] = '\0';
  std::memcpy(h->carried, b + 140, sizeof h->carried);
  h->storageType = StorageType(h->elementSize, h->signFlag);
}

// The offsets must mirror those of Decode. The texts are terminated again in the buffer because a
// caller may have filled them to the last byte, as CreateFile does with blanks.
void Encode(const GGFHeader_t& h, uint8_t* b) {
  std::memset(b, 0, GGF_HEADER_SIZE);
  Put<int32_t>(b, h.elementSize);
  Put<int32_t>(b + 4, h.signFlag);
  Put<int32_t>(b + 8, h.columns);
  Put<int32_t>(b + 12, h.rows);
  Put<int32_t>(b + 16, h.sense);
  Put<double>(b + 20, h.xSpacing);
  Put<double>(b + 28, h.ySpacing);
  Put<double>(b + 36, h.xOrigin);
  Put<double>(b + 44, h.yOrigin);
  Put<double>(b + 52, h.rotation);
  Put<double>(b + 60, h.base);
  Put<double>(b + 68, h.multiplier);
  std::memcpy(b + 76, h.label, sizeof h.label);
  b[76 + sizeof h.label - 1] = 0;
  std::memcpy(b + 124, h.mapNumber, sizeof h.mapNumber);
  b[124 + sizeof h.mapNumber - 1] = 0;
  std::memcpy(b + 140, h.carried, sizeof h.carried);
}

// The header's own checks, in their order; `reading` picks the messages.
void Check(const GGFHeader_t& h, bool reading) {
  // Only reading needs this check, since CreateFile derives the element size and sign flag from a
  // storage type it has already checked.
  if (reading && h.storageType == 0)
    IMPError(11, IMP_ERROR,
             NLSLookup("@ReadingUnsupportedElemSize_NUM_Flag_NUM_:Reading unsupported type element size %d sign flag "
                       "%d"),
             h.elementSize, h.signFlag);
  // StoredRow knows just these two orders: 1 has the southernmost row first, -2 the northernmost.
  if (h.sense != 1 && h.sense != -2)
    IMPError(11, IMP_ERROR,
             reading ? NLSLookup("@ReadingUnsupportedSense_NUM_:Reading unsupported sense %d")
                     : NLSLookup("@WritingUnsupportedSense_NUM_:Writing unsupported sense %d"),
             h.sense);
  if (h.rotation != 0)
    IMPError(11, IMP_ERROR,
             reading ? NLSLookup("@ReadingUnsupportedFormatRotation_NUM_:Reading unsupported format with rotation %f")
                     : NLSLookup("@WritingUnsupportedFormatRotation_NUM_:Writing unsupported format with rotation %f"),
             h.rotation);
}

// Function 0 reads and 1 writes; another value is an error. A write is checked before anything
// reaches the file, so a refused header leaves the stored one as it was. On reading, `h` is filled
// before the check, so after an error it may hold the refused values.
void HeaderIO(FILE* fp, int function, GGFHeader_t* h) {
  uint8_t b[GGF_HEADER_SIZE] = {};
  if (function == 0) {
    if (DKRead(fp, b, 0, GGF_HEADER_SIZE) != GGF_HEADER_SIZE) IMPErrChar(19, IMP_ERROR, "filename", DKName(fp));
    Decode(b, h);
    Check(*h, true);
    return;
  }
  if (function != 1) IMPErrInt(11, IMP_ERROR, "nFlag", function, -1);
  Check(*h, false);
  Encode(*h, b);
  if (DKWrite(fp, b, 0, GGF_HEADER_SIZE) != GGF_HEADER_SIZE) IMPErrChar(IMPErrno(), IMP_ERROR, "fp", DKName(fp));
}

[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@GGFFile_FLN_Damaged_TXT_:The Geosoft grid %s is damaged:\n%s.\n"), path, what);
  // Reached only if IMPError returns, which the noreturn promise does not allow.
  std::abort();
}

// Opens for "r" or "r+", in either case of letters, and raises an error for anything else. GGFOpen
// and GGFCreate trap the errors raised here and turn them into a null handle.
FILE* OpenFile(const char* path, const char* mode) {
  if (strcasecmp(mode, "r") != 0 && strcasecmp(mode, "r+") != 0) IMPErrChar(11, IMP_ERROR, "access", mode);
  FILE* fp = DKOpen(path, GGF_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  // The guard holds the handle until Keep passes it to the caller, so that an error raised in
  // between does not leave it open.
  OpenUnwind<GGFFileInfo> unwind(&gFiles, fp);
  GGFHeader_t header;
  HeaderIO(fp, 0, &header);
  // GGFTestOpen lets zero columns or rows through, so an empty grid is recognised as this format
  // and then refused here with a message.
  if (header.columns < 1 || header.rows < 1)
    Damaged(path, MkName(NLSLookup("@GGFSizeOf_NUM_NUM_:its header gives %d columns and %d rows"), header.columns,
                         header.rows));
  // A file opened for update may still wait for its rows.
  if (strcasecmp(mode, "r") == 0) {
    // Computed in 64 bits because a large grid exceeds an int: 50000 by 50000 floats take
    // 10,000,000,000 bytes.
    const int64_t end = GGF_HEADER_SIZE + int64_t{header.columns} * header.rows * header.elementSize;
    if (const char* why = ImagePastFile(end, DKSize(path))) Damaged(path, why);
  }
  GGFFileInfo* r = unwind.NewRecord();
  r->header = header;
  // The raw engine is told type 4 whatever the file stores, because GGFReadRow and GGFWriteRow
  // exchange floats with it.
  if (RawDefine(fp, header.columns, header.rows, 1, 4, RAW_INTERLEAVE_BAND, GGF_HEADER_SIZE) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // The channel gets a pointer to the record's header, not a copy, so a header changed later by
  // GGFProjectionIO or GGFChanDescIO is also the one the row functions use.
  FCNSetChanInfo(fp, 1, 4, 1, GGFReadRow, GGFWriteRow, reinterpret_cast<intptr_t>(&r->header));
  return unwind.Keep();
}

// A token that begins with a digit, read whole as a number.
bool Number(const std::string& token, double* value) {
  if (token.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(token.c_str(), &end);
  // The whole token must be consumed: "2.5" and "-3" pass, "2.5x" does not. `value` is assigned
  // even when the result is false.
  return end && *end == '\0' && end != token.c_str();
}

// Accepts either two bare numbers, multiplier then base, or keyword pairs: "10 5" means the same
// as "Zmult=10 Zbase=5". Null or blank options leave the header's values alone, and of a repeated
// keyword the last one counts.
void ParseOptions(const char* options, GGFHeader_t* h) {
  std::vector<std::string> tokens;
  for (const char* p = options ? options : ""; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (p > start) tokens.emplace_back(start, p);
  }
  const auto refuse = [](const std::string& token) {
    IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), token.c_str());
  };
  // Both tokens must start with a digit, so a negative base has to be given as Zbase=-3. A single
  // bare number falls through to the loop and is refused for lack of an equals sign.
  if (tokens.size() == 2 && std::isdigit(static_cast<unsigned char>(tokens[0][0])) &&
      std::isdigit(static_cast<unsigned char>(tokens[1][0]))) {
    if (!Number(tokens[0], &h->multiplier)) refuse(tokens[0]);
    if (!Number(tokens[1], &h->base)) refuse(tokens[1]);
    return;
  }
  for (const std::string& token : tokens) {
    const size_t equals = token.find('=');
    const std::string key = token.substr(0, equals);
    double value = 0;
    // The test for npos has to come first: npos + 1 wraps to 0, and the whole token would then be
    // parsed as the value.
    if (equals == std::string::npos || !Number(token.substr(equals + 1), &value)) refuse(token);
    if (strcasecmp(key.c_str(), "Zmult") == 0)
      h->multiplier = value;
    else if (strcasecmp(key.c_str(), "Zbase") == 0)
      h->base = value;
    else
      refuse(token);
  }
}

// Writes only a header, then closes the file and reopens it through OpenFile, so that records and
// channels are set up in one place. "r+" is needed there because the rows do not exist yet and the
// size check for "r" would fail.
FILE* CreateFile(const char* path, int columns, int rows, int channels, int dataType, const char* options) {
  struct stat status;
  if (stat(path, &status) == 0) IMPErrChar(2, IMP_ERROR, "fileName", path);
  if (channels > 1) IMPErrInt(6, IMP_ERROR, "# bands", channels, -1);
  if (channels < 1) IMPErrInt(115, IMP_ERROR, "# bands", channels, -1);
  if (columns < 1) IMPErrInt(11, IMP_ERROR, "pixels", columns, -1);
  if (rows < 1) IMPErrInt(11, IMP_ERROR, "lines", rows, -1);
  FILE* fp = DKOpen(path, GGF_FORMAT, "w");
  if (!fp) IMPErrChar(3, IMP_ERROR, "fileName", path);
  // Closes the handle when an error leaves the function early. The close is trapped because an
  // error must not escape from a destructor during unwinding.
  struct Closer {
    FILE* fp;
    ~Closer() {
      if (fp) IMPTrapHere([&] { DKClose(fp); });
    }
  } closer{fp};
  if (dataType < 1 || dataType > 4) IMPErrInt(115, IMP_ERROR, "DataType", dataType, -1);
  GGFHeader_t h;
  // Element size and sign flag for types 1 to 4, indexed by type minus one: type 2 gives size 2
  // and flag 1.
  static const int kSizes[][2] = {{1, 0}, {2, 1}, {2, 0}, {4, 2}};
  h.elementSize = kSizes[dataType - 1][0];
  h.signFlag = kSizes[dataType - 1][1];
  h.storageType = dataType;
  h.columns = columns;
  h.rows = rows;
  ParseOptions(options, &h);
  std::memset(h.label + 1, ' ', sizeof h.label - 1);
  std::memset(h.mapNumber + 1, ' ', sizeof h.mapNumber - 1);
  uint8_t* c = h.carried;  // byte 140 of the header
  for (int at : {0, 4, 8, 44}) Put<int32_t>(c + at, kNoValue);
  // The number of cells, capped to fit the field: 50000 by 50000 is stored as 2147483647, not
  // 2500000000.
  Put<int32_t>(c + 12, static_cast<int32_t>(std::min<int64_t>(int64_t{columns} * rows, INT32_MAX)));
  Put<int32_t>(c + 16, 0);
  // The four statistics hold the no-value marker of the storage type.
  for (int at = 20; at < 36; at += 4) {
    if (dataType == 4)
      Put<float>(c + at, -1.0e32f);
    else
      Put<int32_t>(c + at, kNoValue);
  }
  // This double fills bytes 36 to 43 of the block, right up to the slot at 44 set above.
  Put<double>(c + 36, -1.0e32);
  HeaderIO(fp, 1, &h);
  // Cleared before the explicit close, so that the guard does not close the handle a second time
  // if that close fails.
  closer.fp = nullptr;
  if (DKClose(fp) != 0) IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "fileName", path);
  return OpenFile(path, "r+");
}

// The stored row of raster row `row` (counted from the north).
int64_t StoredRow(const GGFHeader_t& h, int row) { return h.sense == 1 ? int64_t{h.rows} - row - 1 : row; }

// Where a row transfer of `count` values of raster row `row` lies; false
// for a handle that is not the driver's.
struct RowPlace {
  const GGFHeader_t* header;
  int values;
  int64_t offset;
  int64_t length;
  // Points into the record's `row`, so the next Place on the same handle overwrites it.
  std::vector<uint8_t>* bytes;  // sized to the length
};
// Clips `count` to the grid width, while the offset always steps by full stored rows. With sense
// 1, 100 rows, 200 columns and 2-byte elements, raster row 0 is stored row 99 and lies 39600 bytes
// after the header. The caller must pass a `row` between 0 and rows - 1.
bool Place(FILE* fp, intptr_t header, int row, int count, RowPlace* p) {
  GGFFileInfo* r = Find(fp);
  if (!r || count < 0) return false;
  p->header = reinterpret_cast<const GGFHeader_t*>(header);
  const GGFHeader_t& h = *p->header;
  p->values = std::min(count, h.columns);
  p->length = int64_t{p->values} * h.elementSize;
  p->offset = GGF_HEADER_SIZE + StoredRow(h, row) * h.columns * h.elementSize;
  r->row.resize(static_cast<size_t>(p->length));
  p->bytes = &r->row;
  return true;
}

}  // namespace

// Traps nothing, so errors from reading, checking or writing go on to the caller.
void GGFHeaderIO(FILE* fp, int function, GGFHeader_t* header) { HeaderIO(fp, function, header); }

int GGFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  const char* dot = std::strrchr(probe->path, '.');
  const char* slash = std::max(std::strrchr(probe->path, '/'), std::strrchr(probe->path, '\\'));
  // A dot before the last slash belongs to a directory name, not to an extension.
  if (!dot || (slash && dot < slash)) return 0;
  if (strcasecmp(dot + 1, "grd") != 0 && strcasecmp(dot + 1, "ggf") != 0) return 0;
  // Decode reads the full header from the probe, so a shorter one must be turned away first.
  if (probe->headerLength < GGF_HEADER_SIZE) return 0;
  GGFHeader_t h;
  bool fine = false;
  {
    IMPFatalScope quiet(0);
    // Check raises errors for an unsupported header; while probing, that only means the file is
    // not taken.
    fine = IMPTrapHere([&] {
      Decode(reinterpret_cast<const uint8_t*>(probe->header), &h);
      Check(h, true);
    });
  }
  // The lower bounds on the spacings reject zero and negative values, and NaN too, since it fails
  // every comparison.
  return fine && (h.elementSize == 1 || h.elementSize == 2 || h.elementSize == 4) && h.signFlag >= 0 &&
                 h.signFlag <= 2 && h.sense >= -4 && h.sense <= 4 && h.columns >= 0 && h.rows >= 0 && h.rotation >= 0 &&
                 h.xSpacing >= 1e-100 && h.ySpacing >= 1e-100
             ? 1
             : 0;
}

FILE* GGFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

// Returns 0 in every case, also for a handle that is not valid or when closing raises an error.
int GGFClose(FILE* fp) {
  IMPTrapHere([&] {
    if (GGFFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr) CloseRecord(&gFiles, r);
  });
  return 0;
}

FILE* GGFCreate(const char* path, int columns, int rows, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, columns, rows, channels, dataType, options); })) return nullptr;
  return fp;
}

// Turns stored values into reals as stored / multiplier + base: with multiplier 10 and base 5, a
// stored 250 becomes 30. At most one grid width is written to `destination`; anything beyond it is
// left untouched.
int GGFReadRow(FILE* fp, intptr_t header, int row, int count, void* destination) {
  RowPlace p;
  if (!Place(fp, header, row, count, &p)) return 0;
  const GGFHeader_t& h = *p.header;
  const int n = p.values;
  // Past the end of the file (a grid whose rows are not all written yet)
  // the values read as zeros.
  const int64_t got = std::max<int64_t>(0, DKRead(fp, p.bytes->data(), p.offset, p.length));
  // The zeros are filled in before scaling, so with base 5 a cell not yet written comes back as 5.
  std::fill(p.bytes->begin() + got, p.bytes->end(), 0);
  float* out = static_cast<float*>(destination);
  const uint8_t* in = p.bytes->data();
  for (int i = 0; i < n; ++i) {
    float v;
    switch (h.storageType) {
      case 1:
        v = in[i];
        break;
      case 2:
        v = Get<int16_t>(in + 2 * i);
        break;
      case 3:
        v = Get<uint16_t>(in + 2 * i);
        break;
      default:
        v = Get<float>(in + 4 * i);
        break;
    }
    // A multiplier of 0 would divide by zero, so the stored values are then passed on unscaled.
    if (h.multiplier != 0) v = static_cast<float>(v / h.multiplier + h.base);
    out[i] = v;
  }
  return 1;
}

// Applies the inverse of GGFReadRow: (30 - 5) * 10 gives 250 again.
int GGFWriteRow(FILE* fp, intptr_t header, int row, int count, void* source) {
  RowPlace p;
  if (!Place(fp, header, row, count, &p)) return 0;
  const GGFHeader_t& h = *p.header;
  const int n = p.values;
  const int size = h.elementSize;
  const float* in = static_cast<const float*>(source);
  uint8_t* out = p.bytes->data();
  for (int i = 0; i < n; ++i) {
    const double v = (in[i] - h.base) * h.multiplier;
    if (h.storageType == 4) {
      Put<float>(out + 4 * i, static_cast<float>(v));
      continue;
    }
    // Truncated toward zero; only the low bits of the integer are kept.
    const int64_t whole = std::isfinite(v) && std::fabs(v) < 9.0e18 ? static_cast<int64_t>(v) : 0;
    if (size == 1)
      out[i] = static_cast<uint8_t>(whole);
    else
      Put<uint16_t>(out + 2 * i, static_cast<uint16_t>(whole));
  }
  return DKWrite(fp, out, p.offset, p.length) == p.length ? 1 : 0;
}

// The file keeps the lower edge and a positive spacing, the projection the upper edge and a
// negative one. With yOrigin 1000, 100 rows and spacing 10, reading gives an upper y of 2000 and a
// pixel size of -10; writing computes 100 * -10 + 2000 = 1000. Returns 0 on success and -1 on
// error.
int GGFProjectionIO(FILE* fp, int function, ProjInfo_t* projection) {
  return IMPTrapHere([&] {
    GGFFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    GGFHeader_t& h = r->header;
    if (function == 0) {
      InitProjInfo(projection, 0);
      // Zero origins with unit spacings count as no georeferencing, hence pixel units.
      if (h.xOrigin == 0 && h.yOrigin == 0 && h.xSpacing == 1 && h.ySpacing == 1)
        Geosys2ProjInfo(projection, "PIXEL", 0, 0, 1, 1);
      else
        Geosys2ProjInfo(projection, "METRE", h.xOrigin, h.rows * h.ySpacing + h.yOrigin, h.xSpacing, -h.ySpacing);
      return;
    }
    // The changes are made on a copy and taken over only once HeaderIO has succeeded, so a failed
    // write leaves the record as it was. Of the projection only corner and pixel size are stored;
    // its units are not.
    GGFHeader_t changed = h;
    changed.xOrigin = projection->ul_x;
    changed.xSpacing = projection->pixel_x;
    changed.yOrigin = h.rows * projection->pixel_y + projection->ul_y;
    changed.ySpacing = -projection->pixel_y;
    HeaderIO(fp, 1, &changed);
    h = changed;
  })
             ? 0
             : -1;
}

// Returns 1 on success and 0 on error, unlike GGFProjectionIO. A null `text` succeeds without
// doing anything. For reading, `text` needs room for the whole label field, terminator included.
int GGFChanDescIO(FILE* fp, int function, int channel, char* text) {
  return IMPTrapHere([&] {
    GGFFileInfo* r = IMPHandleValid(fp) ? Find(fp) : nullptr;
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    if (channel != 1) IMPErrInt(21, IMP_ERROR, "nChannel", channel, -1);
    if (!text) return;
    GGFHeader_t& h = r->header;
    if (function == 0) {
      std::memcpy(text, h.label, sizeof h.label - 1);
      text[sizeof h.label - 1] = '\0';
      return;
    }
    GGFHeader_t changed = h;
    std::memset(changed.label, 0, sizeof changed.label);
    // The length is bounded by the field, so a longer text is cut; the last byte is then given up
    // for the terminator.
    std::memcpy(changed.label, text, strnlen(text, sizeof changed.label));
    changed.label[sizeof changed.label - 1] = '\0';
    HeaderIO(fp, 1, &changed);
    h = changed;
  })
             ? 1
             : 0;
}

StringList GGFGetOptionKeywords() { return AddStringToList(AddStringToList(nullptr, "Zmult"), "Zbase"); }

StringList GGFGetOptionKeywordValues(const char*) { return nullptr; }

// With these defaults scaling changes nothing: v / 1 + 0 is v. An unknown keyword gives nullptr.
const char* GGFGetOptionKeywordDefault(const char* keyword) {
  if (IMPSameName(keyword, "Zmult")) return "1.0";
  if (IMPSameName(keyword, "Zbase")) return "0.0";
  return nullptr;
}

void GGFRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(GGF_FORMAT);
    if (!info) return;
    info->Test = GGFTestOpen;
    info->Open = GGFOpen;
    info->Close = GGFClose;
    info->Create = GGFCreate;
    info->ProjectionIO = GGFProjectionIO;
    info->ChanDescIO = GGFChanDescIO;
    // The raw engine can serve these entries because OpenFile has defined the layout and the
    // function channel for each handle.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->GetOptionKeywords = GGFGetOptionKeywords;
    info->GetOptionKeywordValues = GGFGetOptionKeywordValues;
    info->GetOptionKeywordDefault = GGFGetOptionKeywordDefault;
    std::strcpy(info->ShortName, "GGF");
    info->Description = "Geosoft Grid File 2.0";
  });
}

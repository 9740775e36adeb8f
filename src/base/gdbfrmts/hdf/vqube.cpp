// Vector-quantised cubes: the "VQube" swath's layout, the code book
// written enciphered and read back, the index map packed and unpacked, the
// line decoder behind the swath driver's cube channels, and the functions
// the hyperspectral library calls.
#include "base/gdbfrmts/hdf/vqube.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/hdf/hdfcube.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"

namespace {

typedef int32_t (*SWopenFn)(const char*, int32_t);
typedef int32_t (*SWidFn)(int32_t);
typedef int32_t (*SWattachFn)(int32_t, const char*);
typedef int32_t (*SWcreateFn)(int32_t, const char*);
typedef int32_t (*SWdefdimFn)(int32_t, const char*, int32_t);
typedef int32_t (*SWdeffieldFn)(int32_t, const char*, const char*, int32_t, int32_t);
typedef int32_t (*SWfieldioFn)(int32_t, const char*, int32_t*, int32_t*, int32_t*, void*);

// Looks the library function up by name at each call, so a missing one is reported under its own
// name at the first use and not when the driver loads. F has to match the function's real
// signature, since the cast hides a wrong one from the compiler.
template <class F>
F Entry(const char* name) {
  F f = reinterpret_cast<F>(HESEntry(name));
  if (!f) IMPErrChar(-1, IMP_ERROR, "HDF-EOS", name);
  return f;
}

const char kSwath[] = "VQube";

// Six header bytes, then the values rounded up to a multiple of 4, because the cipher works on
// whole 32-bit words. With 2-byte values, 3 bands and 5 vectors the 30 bytes become 32, and the
// field is 38 long.
int64_t BookLength(int64_t valueSize, int64_t bands, int64_t vectors) {
  return 6 + (valueSize * bands * vectors + 3) / 4 * 4;
}
// Indexes are packed without a gap between lines, so only the total is rounded up to bytes. 10
// pixels by 3 lines at 5 bits make 150 bits, 19 bytes, and a field of 25.
int64_t MapLength(int64_t pixels, int64_t lines, int64_t bits) { return 6 + (lines * bits * pixels + 7) / 8; }

// Stores the low bytes of v, most significant first: 0x0102 in two bytes gives 01 02. Big reads
// them back, at most four at a time.
void PutBig(uint8_t* p, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) p[k] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - k)));
}
uint32_t Big(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v = v << 8 | p[k];
  return v;
}

[[noreturn]] void Corrupt() {
  IMPError(-1, IMP_ERROR, "%s", NLSLookup("@CodeBookCorrupt:The CodeBook is corrupt.\n"));
  // Keeps the noreturn promise should IMPError ever come back, as callers go on to use the sizes
  // they have just rejected.
  std::abort();
}

// An HDF-EOS field length (32-bit) for a size computed in 64 bits.
int32_t FieldLength(int64_t length) {
  if (length > INT32_MAX) IMPErrLong(-1, IMP_ERROR, "length", static_cast<long>(length), -1);
  return static_cast<int32_t>(length);
}

// Opens an existing cube file for writing and attaches its swath.
struct CubeFile {
  int32_t file = -1, swath = -1;
  CubeFile(const char* path, const char* failure) {
    file = Entry<SWopenFn>("SWopen")(path, 3);
    if (file != -1) swath = Entry<SWattachFn>("SWattach")(file, kSwath);
    if (file == -1 || swath == -1) {
      // The destructor does not run for an object whose constructor is left by an error, so a file
      // that opened without its swath has to be let go here, before the error is raised.
      Release();
      IMPError(-1, IMP_ERROR, "%s", NLSLookup(failure));
    }
  }
  // A copy would detach and close the same identifiers a second time.
  CubeFile(const CubeFile&) = delete;
  CubeFile& operator=(const CubeFile&) = delete;
  ~CubeFile() {
    // Release can raise an error when a library function is missing. The trap keeps it from
    // leaving the destructor.
    IMPTrapHere([&] { Release(); });
  }
  // The swath is detached before its file is closed. Both identifiers then go back to -1, which
  // makes a further call do nothing.
  void Release() {
    if (swath != -1) Entry<SWidFn>("SWdetach")(swath);
    if (file != -1) Entry<SWidFn>("SWclose")(file);
    swath = file = -1;
  }
  void Write(const char* field, std::vector<uint8_t>& bytes) {
    // The write starts at element 0 and covers the whole buffer, so the caller passes header and
    // data together.
    int32_t start[1] = {0}, edge[1] = {FieldLength(static_cast<int64_t>(bytes.size()))};
    if (Entry<SWfieldioFn>("SWwritefield")(swath, field, start, nullptr, edge, bytes.data()) != 0)
      IMPErrChar(-1, IMP_ERROR, "field", field);
  }
};

// Reads part of a one-dimensional byte field.
bool ReadBytes(int32_t swath, const char* field, int64_t at, int64_t count, uint8_t* out) {
  int32_t start[1] = {FieldLength(at)}, edge[1] = {FieldLength(count)};
  return Entry<SWfieldioFn>("SWreadfield")(swath, field, start, nullptr, edge, out) == 0;
}

// Reads the code book at the first need and keeps it in host order, vector by vector, with the
// bands of a vector side by side. Needs the sizes set by VQReadHeaders.
void LoadBook(VQCube_t* c) {
  if (c->bookLoaded) return;
  if (c->bookVersion != 1)
    IMPError(-1, IMP_ERROR, NLSLookup("@UnsupportedCodeBookVersion_NUM_:Unsupported CodeBook version (v%d).\n"),
             c->bookVersion);
  std::vector<uint8_t> data(static_cast<size_t>(c->codeBookLength - 6));
  if (!data.empty() && !ReadBytes(c->swath, "CodeBook", 6, static_cast<int64_t>(data.size()), data.data())) {
    Debug("Error: Decrypting codebook.\n");
    IMPError(159, IMP_ERROR, "%s", NLSLookup("@ErrDecryptingCodeBook:Error in decrypting codebook.\n"));
  }
  // Deciphering comes before the padding is cut off: 30 bytes of values hold only 7 whole words,
  // and their last two bytes would stay enciphered without the two padding bytes.
  VQCodeBookCipher(data.data(), static_cast<int64_t>(data.size() / 4));
  const size_t values = static_cast<size_t>(c->vectors) * static_cast<size_t>(c->bands);
  // Afterwards the buffer is exactly vectors * bands * valueSize bytes long, which HESReadVQLine
  // relies on when it tests an index against the size of the book.
  data.resize(std::max(data.size(), values * static_cast<size_t>(c->valueSize)), 0);
  data.resize(values * static_cast<size_t>(c->valueSize));
  // Most significant byte first in the file, the host's order in memory.
  if (c->valueSize > 1)
    for (size_t k = 0; k < values; ++k) {
      uint8_t* p = data.data() + k * static_cast<size_t>(c->valueSize);
      // The value is taken out whole before it is written back over the same bytes. One-byte
      // values have no order and skip the loop.
      const uint32_t v = Big(p, c->valueSize);
      if (c->valueSize == 2) {
        const uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(p, &h, 2);
      } else {
        std::memcpy(p, &v, 4);
      }
    }
  c->book.swap(data);
  // Set last, so a load that ended in an error is tried again at the next call.
  c->bookLoaded = true;
}

// Makes the index window hold the line.
void LoadWindow(VQCube_t* c, int line) {
  // first and last are both inclusive, and a negative first means that nothing is loaded yet.
  if (line >= c->first && line <= c->last && c->first >= 0) return;
  if (c->mapVersion != 1)
    IMPError(-1, IMP_ERROR, NLSLookup("@UnsupportedIndexMapVersion_NUM_:Unsupported IndexMap version (v%d)\n"),
             c->mapVersion);
  int flag = 0;
  // The window may take three tenths of the memory reported, but no more than 20971520 bytes,
  // which is also used when the flag stays 0. At two bytes an index and 1000 pixels a line, that
  // maximum holds 10485 lines. The clamp below keeps at least one line and no more than the cube
  // has.
  int64_t budget = IMPGetMemory(&flag) / 10 * 3;
  if (!flag || budget > 20971519) budget = 20971520;
  const int64_t w = std::clamp<int64_t>(budget / (2 * int64_t{c->pixels}), 1, c->lines);
  int64_t first = line < w ? 0 : line < c->lines - w ? line : c->lines - w;
  const int64_t bitOffset = int64_t{c->bits} * first * c->pixels;
  const int64_t count = (int64_t{c->bits} * c->pixels * w + bitOffset % 8 + 7) / 8;
  std::vector<uint8_t> bytes(static_cast<size_t>(count), 0);
  const int64_t at = 6 + bitOffset / 8;
  ReadBytes(c->swath, "IndexMap", at, std::min(count, c->indexMapLength - at), bytes.data());
  c->window.assign(static_cast<size_t>(w * c->pixels), 0);
  VQUnpackIndexes(bytes.data(), static_cast<int>(bitOffset % 8), c->bits, w * c->pixels, c->window.data());
  c->first = static_cast<int32_t>(first);
  c->last = static_cast<int32_t>(first + w - 1);
}

// The channels of a native file: those whose image header names a file
// that is a cube swath are cube channels served by that file, the others
// plain channels (served by the file they name, or by the native file).
std::string NativeDirectory(const char* name) {
  const std::string path = name ? name : "";
  const size_t slash = path.find_last_of("/\\");
  // The separator is kept so that a file name can be appended directly. A path without one gives
  // an empty folder, which leaves the name relative to the current directory.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Tries to open a file and turns an error into null. The former error number is put back, so a
// failed attempt does not show to the caller.
FILE* OpenQuietly(const std::string& name) {
  FILE* opened = nullptr;
  const int former = IMPErrno();
  if (!IMPTrapHere([&] { opened = GDBOpen(name.c_str(), "r"); })) opened = nullptr;
  IMPSetErrno(former);
  return opened;
}

// Adds one channel to a pair of parallel arrays, in which entry k of both belongs to the same
// channel. The list takes over one hold on the handle, which VQubeCleanUp gives back. realloc
// accepts the null pointers of a fresh record, and the arrays must stay on the malloc family
// because they are released with free.
void Append(int32_t** numbers, FILE*** handles, int32_t* count, int channel, FILE* handle) {
  *numbers = static_cast<int32_t*>(std::realloc(*numbers, sizeof(int32_t) * static_cast<size_t>(*count + 1)));
  *handles = static_cast<FILE**>(std::realloc(*handles, sizeof(FILE*) * static_cast<size_t>(*count + 1)));
  if (!*numbers || !*handles) IMPErrMsg(18, IMP_ERROR);
  (*numbers)[*count] = channel;
  (*handles)[*count] = handle;
  ++*count;
}

// Sorts the channels of a native file into cube channels and plain ones. It can return 0 with the
// lists partly filled, and VQubeGetInfo then releases them.
int NativeCubeInfo(FILE* fp, VQubeInfo_t* info) {
  IDBFileInfo* native = IDBGetInfo(fp);
  if (!native) return 0;
  info->nPixels = native->width;
  info->nLines = native->height;
  if (native->channelCount < 1 || native->width < 1) return 0;
  std::vector<float> first(static_cast<size_t>(native->width));
  const int one = 1;
  GDBRealChanIO(fp, 0, 0, 0, native->width, 1, first.data(), native->width, 1, 1, &one);
  const std::string folder = NativeDirectory(fp2name(fp));
  for (int channel = 1; channel <= native->channelCount; ++channel) {
    char header[IDB_HEADER_SIZE];
    idbReadImageHeader(native, channel, header);
    const std::string name = idbLinkName(header);
    // A headerless file linked as raw samples is read through the native
    // file itself (no driver would open it on its own).
    if (!idbIsDataSetLink(header) ||
        std::none_of(name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); })) {
      // Every list entry is closed once by VQubeCleanUp, so each use of the native file's own
      // handle needs an extra reference. Without it the clean-up would close the caller's file.
      fpReference(fp);
      Append(&info->panExplChans, &info->papfExplChan, &info->nNumExplChans, channel, fp);
      continue;
    }
    // The name has at least one letter or digit here, so its first character exists.
    const bool rooted = name[0] == '/' || name[0] == '\\';
    FILE* opened = OpenQuietly(rooted ? name : folder + name);
    // A link that no longer opens is tried once more by its bare file name beside the native file:
    // "/old/cube.hdf" linked from "/data/a.pix" is next sought as "/data/cube.hdf".
    if (!opened) {
      const size_t slash = name.find_last_of("/\\");
      opened = OpenQuietly(folder + (slash == std::string::npos ? name : name.substr(slash + 1)));
    }
    if (!opened) return 0;
    if (VQCube_t* cube = HESCubeOf(opened)) {
      // The first cube channel sets the code book figures of the record. Later cubes are listed
      // without being compared with it.
      if (info->nNumVQChans == 0) {
        info->nCodeVectors = cube->vectors;
        info->nDataType = cube->dataType;
        info->nBitsPerIndex = cube->bits;
      }
      Append(&info->panVQChans, &info->papfVQChan, &info->nNumVQChans, channel, opened);
    } else {
      Append(&info->panExplChans, &info->papfExplChan, &info->nNumExplChans, channel, opened);
    }
  }
  return info->nNumVQChans > 0 ? 1 : 0;
}

}  // namespace

// Types 2 and 3 take two bytes, and so does any number outside 1 to 4. VQReadHeaders therefore
// tests the type itself and not the size found here.
int VQValueSize(int dataType) { return dataType == 1 ? 1 : dataType == 4 ? 4 : 2; }

// The smallest n for which 2^n reaches the number of vectors, as indexes run from 0 to codeVectors
// - 1: 256 vectors need 8 bits and 257 need 9. A single vector still takes one bit, so that the
// map is not empty.
int VQBitsPerIndex(int codeVectors) {
  int n = 0;
  while (n < 31 && (int64_t{1} << n) < codeVectors) ++n;
  return std::max(n, 1);
}

// The keystream starts afresh at each call, so data has to point at the first word after the
// header, and a later part of the book cannot be deciphered alone. Start value, shifts and their
// order belong to the file format: changing one makes existing books unreadable.
void VQCodeBookCipher(uint8_t* data, int64_t words) {
  // A keystream of 32-bit words (xorshift) laid over the words, most
  // significant byte first, so that the stored book reads alike on every
  // host; applying it twice gives the data back.
  uint32_t state = 0x9E3779B9u;
  for (int64_t k = 0; k < words; ++k) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    uint8_t* p = data + 4 * k;
    PutBig(p, Big(p, 4) ^ state, 4);
  }
}

// Reads count indexes of the given width, most significant bit first, starting firstBit bits into
// the data. The byte 0xB4 (10110100) from bit 2 at 3 bits gives 110 and 100, so 6 and 4. The width
// must not pass 16, the size of an output element.
void VQUnpackIndexes(const uint8_t* bytes, int firstBit, int bits, int64_t count, uint16_t* out) {
  int64_t bit = firstBit;
  for (int64_t k = 0; k < count; ++k) {
    uint32_t v = 0;
    for (int b = 0; b < bits; ++b, ++bit) v = v << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
    out[k] = static_cast<uint16_t>(v);
  }
}

// Fills in the cube's sizes from the two plain 6-byte headers. The swath and both field lengths
// must be set beforehand, and LoadBook and LoadWindow depend on the limits checked here.
void VQReadHeaders(VQCube_t* c) {
  uint8_t book[6] = {}, map[6] = {};
  if (c->codeBookLength < 6 || c->indexMapLength < 6 || !ReadBytes(c->swath, "CodeBook", 0, 6, book) ||
      !ReadBytes(c->swath, "IndexMap", 0, 6, map))
    Corrupt();
  c->bookVersion = book[0];
  c->mapVersion = map[0];
  if (c->bookVersion != 1)
    IMPError(-1, IMP_ERROR, NLSLookup("@UnsupportedCodeBookVersion_NUM_:Unsupported CodeBook version (v%d).\n"),
             c->bookVersion);
  if (c->mapVersion != 1)
    IMPError(-1, IMP_ERROR, NLSLookup("@UnsupportedIndexMapVersion_NUM_:Unsupported IndexMap version (v%d)\n"),
             c->mapVersion);
  // The counts take two bytes each and cannot pass 65535, so the products in BookLength and
  // MapLength stay far within 64 bits.
  c->vectors = static_cast<int32_t>(Big(book + 1, 2));
  c->bands = static_cast<int32_t>(Big(book + 3, 2));
  c->dataType = book[5];
  c->bits = map[1];
  c->lines = static_cast<int32_t>(Big(map + 2, 2));
  c->pixels = static_cast<int32_t>(Big(map + 4, 2));
  c->valueSize = VQValueSize(c->dataType);
  // Every size is checked against the fields in 64 bits before anything
  // is read by them.
  if (c->dataType < 1 || c->dataType > 4 || c->bits < 1 || c->bits > 16 || c->bands < 1 || c->vectors < 1 ||
      c->lines < 1 || c->pixels < 1 || c->codeBookLength < BookLength(c->valueSize, c->vectors, c->bands) ||
      c->indexMapLength < MapLength(c->pixels, c->lines, c->bits))
    Corrupt();
}

// Decodes one line of one band: the window gives each pixel's vector number and the book gives
// that vector's value for the channel. Lines count from 0 and channels from 1, and values are
// written in the cube's own type.
void HESReadVQLine(VQCube_t* c, const void* owner, int channel, int line, int pixels, void* buffer) {
  static const void* last = nullptr;
  static int bad = 0;
  // The count of bad indexes runs on over calls for the same owner and starts again when the owner
  // changes. Once it has passed 100, further calls return at once and leave the buffer as it was.
  if (owner != last) last = owner, bad = 0;
  if (bad > 100) return;
  LoadBook(c);
  LoadWindow(c, line);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const size_t size = static_cast<size_t>(c->valueSize);
  // Pixels asked for beyond the cube's width are not written.
  const int n = std::min(pixels, c->pixels);
  for (int i = 0; i < n; ++i) {
    const uint16_t k = c->window[static_cast<size_t>(line - c->first) * c->pixels + i];
    // With 3 bands of 2-byte values, vector 4 and channel 2 lie at (3 * 4 + 1) * 2 = byte 26 of
    // the book.
    const size_t at = (static_cast<size_t>(c->bands) * k + static_cast<size_t>(channel - 1)) * size;
    // The index width can address more vectors than the book holds: 3 bits reach 7 where there may
    // be only 5 vectors. Such a pixel is skipped, and the 101st one clears the whole line and
    // gives the single warning.
    if (at + size > c->book.size()) {
      if (++bad > 100) {
        std::memset(out, 0, static_cast<size_t>(pixels) * size);
        IMPError(360, IMP_WARNING, "%s",
                 NLSLookup("@SpcifiedCQubeDatasetCorrupted:The specified VQube dataset appears to be corrupted\n"));
        return;
      }
      continue;
    }
    std::memcpy(out + static_cast<size_t>(i) * size, c->book.data() + at, size);
  }
}

// Lays out an empty cube file, to be filled by VQubePutCodeBook and VQubePutIndexMap. The field
// lengths are fixed here, so bands must be the number of bands stored later, and pixels and lines
// the size of the window stored later. Returns 1 only when every step was reached.
int VQubeCreate(const char* path, int pixels, int lines, int bands, int codeVectors, int dataType) {
  int done = 0;
  IMPTrapHere([&] {
    if (DKCheck(path)) {
      IMPErrChar(2, IMP_WARNING, "file", path);
      return;
    }
    if (codeVectors < 1)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@IllegalNumberOfCodeVectorsSpecified:Illegal number of codevectors specified.\n"));
    // Both lengths are worked out before the file is created, so sizes that are too large leave no
    // file behind.
    const int32_t book = FieldLength(BookLength(VQValueSize(dataType), bands, codeVectors));
    const int32_t map = FieldLength(MapLength(pixels, lines, VQBitsPerIndex(codeVectors)));
    const int32_t file = Entry<SWopenFn>("SWopen")(path, 4);
    if (file == -1)
      IMPError(-1, IMP_ERROR, NLSLookup("@UnableToCreateOutput_FLN_:Unable to create the output file...\n    %s"),
               path);
    const int32_t swath = Entry<SWcreateFn>("SWcreate")(file, kSwath);
    // A dimension has to be defined before the field that names it.
    Entry<SWdefdimFn>("SWdefdim")(swath, "CodeBookLength", book);
    Entry<SWdeffieldFn>("SWdefdatafield")(swath, "CodeBook", "CodeBookLength", 21, 0);
    Entry<SWdefdimFn>("SWdefdim")(swath, "IndexMapLength", map);
    Entry<SWdeffieldFn>("SWdefdatafield")(swath, "IndexMap", "IndexMapLength", 21, 0);
    Entry<SWidFn>("SWdetach")(swath);
    Entry<SWidFn>("SWclose")(file);
    done = 1;
  });
  return done;
}

// Writes the whole code book. values holds codeVectors rows of bands values in host order.
// bandList picks bands, counted from 1, in the order they are to be stored, and null takes them
// all and ignores storedBands.
int VQubePutCodeBook(const char* path, int codeVectors, int dataType, int bands, int storedBands, const int* bandList,
                     const void* values) {
  int done = 0;
  IMPTrapHere([&] {
    if (!DKCheck(path)) {
      IMPErrChar(3, IMP_WARNING, "file", path);
      return;
    }
    std::vector<int> list;
    if (bandList)
      list.assign(bandList, bandList + std::max(storedBands, 0));
    else
      for (int b = 1; b <= bands; ++b) list.push_back(b);
    for (int b : list)
      if (b < 1 || b > bands) IMPErrInt(21, IMP_ERROR, "band", b, -1);
    CubeFile cube(path,
                  "@OpeningHDF-EOSswathFileFailedInVQubePutCodeBook:Opening of HDF EOS Swath file failed in "
                  "VQubePutCodeBook(),\nreason unknown.");
    const int size = VQValueSize(dataType);
    std::vector<uint8_t> bytes(static_cast<size_t>(BookLength(size, static_cast<int64_t>(list.size()), codeVectors)),
                               0);
    // The version that VQReadHeaders and LoadBook accept.
    bytes[0] = 1;
    PutBig(bytes.data() + 1, static_cast<uint32_t>(codeVectors), 2);
    PutBig(bytes.data() + 3, static_cast<uint32_t>(list.size()), 2);
    bytes[5] = static_cast<uint8_t>(dataType);
    const uint8_t* in = static_cast<const uint8_t*>(values);
    size_t at = 6;
    for (int k = 0; k < codeVectors; ++k)
      for (int g : list) {
        // For 4 input bands and the list 3, 1, vector 1 takes the input values 6 and 4, in that
        // order.
        const uint8_t* v = in + (static_cast<size_t>(k) * bands + static_cast<size_t>(g - 1)) * size;
        uint32_t value = 0;
        if (size == 1) value = v[0];
        if (size == 2) {
          uint16_t h;
          std::memcpy(&h, v, 2);
          value = h;
        }
        // Values are carried as bare bits, so nothing is converted, only the byte order changes.
        if (size == 4) std::memcpy(&value, v, 4);
        PutBig(bytes.data() + at, value, size);
        at += static_cast<size_t>(size);
      }
    // The header stays plain, because VQReadHeaders reads it without the cipher. BookLength has
    // made the rest a multiple of 4, so no byte is left out.
    VQCodeBookCipher(bytes.data() + 6, static_cast<int64_t>((bytes.size() - 6) / 4));
    cube.Write("CodeBook", bytes);
    done = 1;
  });
  return done;
}

// Packs a window of an index raster that is pixels wide and lines high. The window is left, top,
// width and height, null meaning the whole raster, and the map stored has the window's size.
int VQubePutIndexMap(const char* path, const int* window, int codeVectors, int pixels, int lines,
                     const uint16_t* indexes) {
  int done = 0;
  IMPTrapHere([&] {
    if (!DKCheck(path)) {
      IMPErrChar(3, IMP_WARNING, "file", path);
      return;
    }
    const int w[4] = {window ? window[0] : 0, window ? window[1] : 0, window ? window[2] : pixels,
                      window ? window[3] : lines};
    if (codeVectors < 1)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@IllegalNumberOfCodeVectorsSpecified:Illegal number of codevectors specified.\n"));
    // The sums are made in 64 bits, since an offset plus a size could overflow an int and pass the
    // test.
    if (w[0] < 0 || w[1] < 0 || w[2] < 1 || w[3] < 1 || int64_t{w[0]} + w[2] > pixels || int64_t{w[1]} + w[3] > lines)
      IMPErrInt(133, IMP_ERROR, "window", w[2], -1);
    CubeFile cube(path,
                  "@OpeningHDF-EOSswathFileFailedInVQubePutIndexMap:Opening of HDF EOS Swath file failed in "
                  "VQubePutIndexMap(),\nreason unknown.");
    // Must come out as it did in VQubeCreate, so both calls need the same number of vectors for
    // the lengths to agree.
    const int bits = VQBitsPerIndex(codeVectors);
    std::vector<uint8_t> bytes(static_cast<size_t>(MapLength(w[2], w[3], bits)), 0);
    bytes[0] = 1;
    bytes[1] = static_cast<uint8_t>(bits);
    PutBig(bytes.data() + 2, static_cast<uint32_t>(w[3]), 2);
    PutBig(bytes.data() + 4, static_cast<uint32_t>(w[2]), 2);
    // Runs on from line to line without a restart, which is the layout LoadWindow computes its
    // offsets for.
    int64_t bit = 0;
    for (int r = 0; r < w[3]; ++r)
      for (int c = 0; c < w[2]; ++c) {
        const uint16_t v = indexes[static_cast<size_t>(int64_t{w[1] + r} * pixels + w[0] + c)];
        // At 3 bits, index 5 (101) in the second pixel sets bits 3 and 5 of the first data byte,
        // giving 0x14. Only the low bits of an index are kept, so it must be below codeVectors.
        for (int b = bits - 1; b >= 0; --b, ++bit)
          if ((v >> b) & 1) bytes[static_cast<size_t>(6 + bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
      }
    cube.Write("IndexMap", bytes);
    done = 1;
  });
  return done;
}

// Describes a cube swath directly, or a native file through the files its channels link to. After
// a 1 the caller owns the arrays and the holds on the handles, and gives them back with
// VQubeCleanUp.
int VQubeGetInfo(FILE* fp, VQubeInfo_t* info) {
  if (!info) return 0;
  *info = VQubeInfo_t{};
  if (!HESCubeOf(fp) && fp && fp2type(fp) == 3) {
    const int found = IMPTrapValue(0, [&] { return NativeCubeInfo(fp, info); });
    // Nothing stays held when the answer is 0 (no cube channel, or a
    // channel's file that would not open): callers clean up only after 1.
    if (!found) {
      VQubeCleanUp(info);
      *info = VQubeInfo_t{};
    }
    return found;
  }
  return IMPTrapValue(0, [&] {
    VQCube_t* c = HESCubeOf(fp);
    if (!c) return 0;
    info->nPixels = c->pixels;
    info->nLines = c->lines;
    info->nNumVQChans = c->bands;
    info->panVQChans = static_cast<int32_t*>(std::calloc(static_cast<size_t>(c->bands), sizeof(int32_t)));
    info->papfVQChan = static_cast<FILE**>(std::calloc(static_cast<size_t>(c->bands), sizeof(FILE*)));
    for (int b = 0; b < c->bands; ++b) {
      info->panVQChans[b] = b + 1;
      info->papfVQChan[b] = fp;
      // One reference for each band, to match the one close for each entry in VQubeCleanUp.
      fpReference(fp);
    }
    info->nCodeVectors = c->vectors;
    info->nDataType = c->dataType;
    info->nBitsPerIndex = c->bits;
    return c->bands > 0 ? 1 : 0;
  });
}

// Copies the book in host order, so output needs room for vectors * bands * valueSize bytes. A
// native file gives 0 without an error, while other files that are not cubes raise one first.
int VQubeGetCodeBook(FILE* fp, void* output) {
  return IMPTrapValue(0, [&] {
    VQCube_t* c = HESCubeOf(fp);
    if (!c && fp2type(fp) != 3) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
    if (!c || !output) return 0;
    LoadBook(c);
    std::memcpy(output, c->book.data(), c->book.size());
    return 1;
  });
}

int VQubeGetIndexMap(FILE* fp, const int* window, uint16_t* output) {
  return IMPTrapValue(0, [&] {
    VQCube_t* c = HESCubeOf(fp);
    if (!c && fp2type(fp) != 3) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
    if (!c || !output) return 0;
    int w[4] = {0, 0, 0, 0};
    if (window) std::copy(window, window + 4, w);
    CheckWin(fp, "window", w);
    size_t at = 0;
    // Lines are taken in rising order, so the index window is reloaded only when the loop runs
    // past its end.
    for (int line = w[1]; line < w[1] + w[3]; ++line) {
      LoadWindow(c, line);
      // Fetched again for each line, as LoadWindow may have replaced the contents of the window
      // and changed its first line.
      const uint16_t* row = c->window.data() + static_cast<size_t>(line - c->first) * c->pixels;
      std::memcpy(output + at, row + w[0], sizeof(uint16_t) * static_cast<size_t>(w[2]));
      at += static_cast<size_t>(w[2]);
    }
    return 1;
  });
}

// Closes each listed handle once and frees the arrays. The record is then emptied, so a second
// call finds nothing to release.
void VQubeCleanUp(VQubeInfo_t* info) {
  if (!info) return;
  for (int k = 0; k < info->nNumVQChans; ++k)
    if (info->papfVQChan && info->papfVQChan[k]) GDBClose(info->papfVQChan[k]);
  for (int k = 0; k < info->nNumExplChans; ++k)
    if (info->papfExplChan && info->papfExplChan[k]) GDBClose(info->papfExplChan[k]);
  std::free(info->panVQChans);
  std::free(info->papfVQChan);
  std::free(info->panExplChans);
  std::free(info->papfExplChan);
  *info = VQubeInfo_t{};
}

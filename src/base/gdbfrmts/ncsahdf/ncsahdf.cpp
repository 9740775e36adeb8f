// The NCSA HDF driver: the descriptor chain read with every block and
// element checked against the file, 8-bit images and scientific data sets
// laid out for the raw engine, run-length compressed lines, the palette,
// the Goode product's georeferencing, create and registration.
#include "base/gdbfrmts/ncsahdf/ncsahdf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Element tags looked up on opening or written on creation. Elements tagged kRI8, kCI8 or kSD
// supply the channels; kRI is written beside kRI8 but never read back, so it adds no channel of
// its own.
enum : int {
  kNT = 106,
  kID8 = 200,
  kRI8 = 202,
  kCI8 = 203,
  kID = 300,
  kLUT = 301,
  kRI = 302,
  kLD = 307,
  kSDD = 701,
  kSD = 702,
  kSDL = 704,
  kSDC = 708
};
const uint8_t kSignature[4] = {0x0E, 0x03, 0x13, 0x01};
// DecodeLine needs a whole literal inside one window: a code byte, up to 127 samples and the spare
// byte its test asks for, so this can't go below 129.
constexpr int kWindow = 2048;
// Size of the zero-padded block at the front of a created file that holds the signature and all
// descriptors; the first element starts right after it, so this also limits the channel count.
constexpr int64_t kDescriptorSpace = 4096;

// One entry of the file's element list, widened from its 16-bit and 32-bit fields so that offset +
// length can't wrap and tag and reference are never negative.
struct Descriptor {
  int32_t tag, reference;
  int64_t offset, length;
};

// Per-file state, linked into gFiles from open to close. The raw engine holds pointers into
// compressed, so that vector must live as long as the channels do.
struct HDFFileInfo_t {
  HDFFileInfo_t* next = nullptr;
  FILE* handle = nullptr;
  std::vector<Descriptor> descriptors;
  // Zero means the file has no palette, and then no colour table segment is offered.
  int32_t paletteEntries = 0;
  int64_t paletteOffset = 0;
  // 2 when each colour is stored as one run of n bytes, 0 when the three colours of an entry lie
  // together.
  int32_t paletteInterlace = 0;
  // Held by pointer because each address is handed to the engine as a channel's user value and has
  // to stay put while the vector grows.
  std::vector<std::unique_ptr<HDFRLEState_t>> compressed;
  std::vector<std::string> labels;  // per channel, "" for none
  // Tells a label that is present but empty from one that is absent; HDFChanDescIO answers from
  // the file only for the former.
  std::vector<bool> labelled;
  // Scratch for DecodeLine, shared by all compressed channels of the file, so nothing in it may be
  // relied on from one decoded line to the next.
  std::vector<uint8_t> window;
};

HDFFileInfo_t* gFiles = nullptr;

// A successful Promote brings the record to the head of the list, which is why gFiles itself is
// the answer. Null covers a null or invalid handle and one that is not in this driver's list.
HDFFileInfo_t* Find(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

// The casts come before the shifts because a first byte of 128 or more, shifted by 24 as an int,
// would not fit.
uint32_t Big32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
void PutBig32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void PutBig16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// IMPError at this severity leaves through the enclosing trap; the abort backs the noreturn
// promise, on which callers depend by having no return path of their own.
[[noreturn]] void Damaged(const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@HDFFile_FLN_Damaged_TXT_:The HDF file %s is damaged:\n%s.\n"), path, what);
  std::abort();
}

// Searches in file order and returns an index into r->descriptors, or -1. A negative reference
// matches any element with the tag; stored references are unsigned 16-bit values, so they can't
// clash with it.
int FindIn(const HDFFileInfo_t* r, int tag, int reference) {
  for (size_t k = 0; k < r->descriptors.size(); ++k)
    if (r->descriptors[k].tag == tag && (reference < 0 || r->descriptors[k].reference == reference))
      return static_cast<int>(k);
  return -1;
}

// Reads the chain of descriptor blocks; a block or element outside the
// file, or a chain that comes back to a block, is a damaged file.
void ReadDescriptors(HDFFileInfo_t* r, const char* path, int64_t size) {
  // Offsets of the blocks already read. A chain 4, 500, 4 is caught on its third step instead of
  // running forever.
  std::vector<int64_t> seen;
  for (int64_t at = 4; at != 0;) {
    if (std::find(seen.begin(), seen.end(), at) != seen.end())
      Damaged(path, NLSLookup("@HDFChainLoops:its descriptor blocks form a loop"));
    seen.push_back(at);
    uint8_t head[6];
    // A block starts with a 2-byte descriptor count and the 4-byte offset of the next block. An
    // offset below 4 would point into the signature; an offset of 0 ends the chain.
    if (at < 4 || at + 6 > size || DKRead(r->handle, head, at, 6) != 6)
      Damaged(path, NLSLookup("@HDFBlockPastEnd:a descriptor block lies past its end"));
    const int count = Big16(head);
    // Each descriptor takes 12 bytes: tag, reference, offset and length. The count is at most
    // 65535, so the buffer stays under 800 KB even before the size check.
    std::vector<uint8_t> block(static_cast<size_t>(count) * 12);
    if (at + 6 + static_cast<int64_t>(block.size()) > size ||
        DKRead(r->handle, block.data(), at + 6, static_cast<int64_t>(block.size())) !=
            static_cast<int64_t>(block.size()))
      Damaged(path, NLSLookup("@HDFBlockPastEnd:a descriptor block lies past its end"));
    for (int k = 0; k < count; ++k) {
      const uint8_t* d = block.data() + 12 * k;
      Descriptor e{Big16(d), Big16(d + 2), Big32(d + 4), Big32(d + 8)};
      // Null descriptors (tag 1) and elements past the end are not data.
      if (e.tag == 1 || e.offset + e.length > size) continue;
      r->descriptors.push_back(e);
    }
    at = Big32(head + 2);
  }
}

// Returns exactly count bytes, zeros where the read delivers none, so callers can index up to
// count without testing for a short read.
std::vector<uint8_t> ReadElement(const HDFFileInfo_t* r, const Descriptor& d, int64_t count) {
  std::vector<uint8_t> b(static_cast<size_t>(std::max<int64_t>(0, count)), 0);
  if (count > 0) DKRead(r->handle, b.data(), d.offset, count);
  return b;
}

// Lays the file out as 8-bit images, plain ones first and compressed ones after them, whatever
// their order in the file. It returns false before touching the engine, which leaves OpenFile free
// to try AsScientificData.
bool AsImages(HDFFileInfo_t* r) {
  const int id8 = FindIn(r, kID8, -1);
  if (id8 < 0 || (FindIn(r, kRI8, -1) < 0 && FindIn(r, kCI8, -1) < 0)) return false;
  const std::vector<uint8_t> dims = ReadElement(r, r->descriptors[id8], 4);
  // The first size record serves all images. Sizes are read as signed 16-bit values, so a stored
  // 32768 turns negative and is refused below; CreateFile keeps to the same limit of 32767.
  const int pixels = static_cast<int16_t>(Big16(dims.data())), lines = static_cast<int16_t>(Big16(dims.data() + 2));
  if (pixels < 1 || lines < 1) Damaged(fp2filename(r->handle), NLSLookup("@HDFImageSize:its image size is not usable"));
  std::vector<const Descriptor*> plain, packed;
  for (const Descriptor& d : r->descriptors) {
    if (d.tag == kRI8) plain.push_back(&d);
    if (d.tag == kCI8) packed.push_back(&d);
  }
  const int channels = static_cast<int>(plain.size() + packed.size());
  if (RawDefine(r->handle, pixels, lines, channels, GDB_CHAN_8U, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  int c = 1;
  for (const Descriptor* d : plain) RawSetChanInfo(r->handle, c++, d->offset, 1, pixels, GDB_CHAN_8U, 0);
  for (const Descriptor* d : packed) {
    auto s = std::make_unique<HDFRLEState_t>();
    s->offset = d->offset;
    s->end = d->offset + d->length;
    // The engine calls HDFReadRLELine with this state's address for each line. There is no write
    // function, so compressed channels can only be read.
    FCNSetChanInfo(r->handle, c++, GDB_CHAN_8U, 0, HDFReadRLELine, nullptr, reinterpret_cast<intptr_t>(s.get()));
    // Moving the unique_ptr leaves the state where it is, so the address just registered stays
    // good.
    r->compressed.push_back(std::move(s));
  }
  r->labels.assign(static_cast<size_t>(channels), "");
  r->labelled.assign(static_cast<size_t>(channels), false);
  return true;
}

struct Dims {
  int64_t lines = 0, pixels = 0, bands = 1;
  bool ok = false;
};

// Decodes a dimension record: a 2-byte rank, then 4 bytes for each dimension, with lines before
// pixels and bands third. ok stays false for a record shorter than 22 bytes, a rank other than 2
// or 3, or a size outside the limits below.
Dims ReadDims(const HDFFileInfo_t* r, const Descriptor& d) {
  Dims m;
  if (d.length <= 21) return m;
  const std::vector<uint8_t> b = ReadElement(r, d, std::min<int64_t>(d.length, 26));
  const int rank = Big16(b.data());
  if (rank != 2 && rank != 3) return m;
  m.lines = Big32(b.data() + 2);
  m.pixels = Big32(b.data() + 6);
  m.bands = rank == 3 ? Big32(b.data() + 10) : 1;
  // The upper limits let callers cast each dimension to int without loss.
  m.ok =
      m.bands >= 1 && m.bands <= 10 && m.lines >= 1 && m.pixels >= 1 && m.lines <= INT32_MAX && m.pixels <= INT32_MAX;
  return m;
}

// Signed 16-bit samples say so in the number type record: the standard's
// code 22 or the 2 that this driver's create writes.
bool SignedSixteen(const HDFFileInfo_t* r, int reference) {
  int nt = FindIn(r, kNT, reference);
  // Files from CreateFile have a single number type record with reference 1, so their second and
  // later data sets find it only through this fallback to any such record.
  if (nt < 0) nt = FindIn(r, kNT, -1);
  if (nt < 0 || r->descriptors[nt].length < 4) return false;
  const std::vector<uint8_t> b = ReadElement(r, r->descriptors[nt], 4);
  return (b[1] == 22 || b[1] == 2) && b[2] == 16;
}

// Returns the label text up to its first zero byte or the end of what was read. found reports
// whether a label element exists, since an empty string alone can't tell.
std::string Label(const HDFFileInfo_t* r, int reference, bool* found) {
  const int k = FindIn(r, kSDL, reference);
  *found = k >= 0;
  if (k < 0) return "";
  const Descriptor& d = r->descriptors[k];
  std::vector<uint8_t> b(static_cast<size_t>(std::max<int64_t>(d.length, 1000)), 0);
  const int64_t got = std::max<int64_t>(0, DKRead(r->handle, b.data(), d.offset, static_cast<int64_t>(b.size())));
  const char* t = reinterpret_cast<const char*>(b.data());
  return std::string(t, strnlen(t, static_cast<size_t>(got)));
}

// Lays the data sets out as channels. The first dimension record sets the image size, and data
// sets of another size are skipped. Everything is collected before RawDefine because the engine
// needs the total channel count first.
bool AsScientificData(HDFFileInfo_t* r) {
  const int first = FindIn(r, kSDD, -1);
  if (first < 0) return false;
  const Dims reference = ReadDims(r, r->descriptors[first]);
  if (!reference.ok) return false;
  struct Layout {
    int64_t offset;
    int bands, size, type, ref;
  };
  std::vector<Layout> sets;
  Dims last = reference;
  for (const Descriptor& d : r->descriptors) {
    if (d.tag == kSDD) {
      const Dims m = ReadDims(r, d);
      // Remembers the latest usable dimensions, which a data set without a dimension record under
      // its own reference then takes over.
      if (m.ok) last = m;
    }
    if (d.tag != kSD) continue;
    const int own = FindIn(r, kSDD, d.reference);
    Dims m = last;
    if (own >= 0) m = ReadDims(r, r->descriptors[own]);
    if (!m.ok || m.lines != reference.lines || m.pixels != reference.pixels) continue;
    const int64_t samples = m.pixels * m.lines * m.bands;
    // Sample size comes from the element's length: 100 x 50 x 3 gives 15000 samples, so 30000
    // bytes mean 2-byte samples. A length that doesn't divide evenly, or a size other than 1, 2 or
    // 4, rejects the whole file as scientific data.
    const int64_t size = d.length % samples == 0 ? d.length / samples : 0;
    if (size != 1 && size != 2 && size != 4) return false;
    const int type = size == 1   ? GDB_CHAN_8U
                     : size == 4 ? GDB_CHAN_32R
                                 : (SignedSixteen(r, d.reference) ? GDB_CHAN_16S : GDB_CHAN_16U);
    sets.push_back({d.offset, static_cast<int>(m.bands), static_cast<int>(size), type, d.reference});
  }
  if (sets.empty()) return false;
  int channels = 0;
  for (const Layout& s : sets) channels += s.bands;
  const int pixels = static_cast<int>(reference.pixels), lines = static_cast<int>(reference.lines);
  if (RawDefine(r->handle, pixels, lines, channels, GDB_CHAN_8U, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  int c = 1;
  for (const Layout& s : sets) {
    bool found = false;
    const std::string label = Label(r, s.ref, &found);
    for (int b = 0; b < s.bands; ++b) {
      // Bands are interleaved by pixel. With 3 bands of 2-byte samples and 100 pixels, band index
      // 1 starts 2 bytes in, steps 6 bytes per pixel and 600 per line.
      RawSetChanInfo(r->handle, c++, s.offset + int64_t{b} * s.size, int64_t{s.bands} * s.size,
                     int64_t{pixels} * s.size * s.bands, s.type, 0);
      r->labels.push_back(label);
      r->labelled.push_back(found);
    }
  }
  return true;
}

void ReadPalette(HDFFileInfo_t* r) {
  const int lut = FindIn(r, kLUT, -1);
  if (lut < 0) return;
  r->paletteOffset = r->descriptors[lut].offset;
  // Three bytes per entry, so a 768-byte element gives 256, the most a colour table holds.
  r->paletteEntries = static_cast<int32_t>(std::min<int64_t>(r->descriptors[lut].length / 3, 256));
  const int ld = FindIn(r, kLD, -1);
  if (ld < 0) return;
  const std::vector<uint8_t> b = ReadElement(r, r->descriptors[ld], std::min<int64_t>(20, r->descriptors[ld].length));
  if (b.size() < 16) return;
  const int64_t entries = Big32(b.data());
  if (entries != r->paletteEntries) {
    IMPError(11, IMP_WARNING, "%s", NLSLookup("@HDFLDConflicts:DFTAG_LD entries conflicts with DFTAG_LUT length"));
    // Never more entries than the palette element holds.
    r->paletteEntries = static_cast<int32_t>(std::min(entries, int64_t{r->paletteEntries}));
  }
  r->paletteInterlace = Big16(b.data() + 14) != 0 ? 2 : 0;
}

// Opens the file and builds its record. Until Keep hands the file over, an error on the way leaves
// both to unwind. The checks here rely on IMPError not returning, as fp is used straight after a
// failed open is reported.
FILE* OpenFile(const char* path, const char* access) {
  FILE* fp = DKOpen(path, HDF_FORMAT, access);
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  OpenUnwind<HDFFileInfo_t> unwind(&gFiles, fp);
  uint8_t sig[4] = {};
  if (DKRead(fp, sig, 0, 4) != 4 || std::memcmp(sig, kSignature, 4) != 0) IMPErrChar(177, IMP_ERROR, "filename", path);
  HDFFileInfo_t* r = unwind.NewRecord();
  if (std::strchr(access, '+') || std::strchr(access, 'w')) fpSETflag(fp, FPF_WRITE);
  ReadDescriptors(r, path, DKSize(path));
  // Images are tried first, so a file holding both kinds opens as images and its data sets are not
  // shown.
  if (!AsImages(r) && !AsScientificData(r))
    IMPError(19, IMP_ERROR,
             NLSLookup("@_FLN_IsaHDFfileButCantReadAsRI8OrSDS:The file `%s' is an HDF file, but it can't\nbe read as "
                       "an RI8, or SDS dataset.  Only these HDF\nsubformats are supported by GDB."),
             path);
  ReadPalette(r);
  return unwind.Keep();
}

// Moves the window to `at`: bytes past the element read as zeros.
void Slide(HDFFileInfo_t* r, const HDFRLEState_t* s, int64_t at) {
  r->window.assign(kWindow, 0);
  const int64_t n = std::min<int64_t>(kWindow, s->end - at);
  if (n > 0) DKRead(r->handle, r->window.data(), at, n);
}

// Lines have no index, so a line is found by counting pixels through the codes before it. A code
// with the high bit set repeats the next byte; otherwise that many literal bytes follow. For 10
// pixels, 85 07 05 1 2 3 4 5 in hex is five 7s and five literals, 8 bytes in all.
void DecodeLine(HDFFileInfo_t* r, HDFRLEState_t* s, int line, int pixels, uint8_t* out) {
  int current = 0;
  int64_t at = s->offset;
  if (s->lastLine >= 0 && s->lastLine <= line) {
    current = s->lastLine;
    at = s->lastOffset;
  }
  if (s->nextLine >= 0 && s->nextLine <= line) {
    current = s->nextLine;
    at = s->nextOffset;
  }
  if (current == 0) DebugOver(1, "<HDFReadRLELine: scan from line 0 for line %d>\n", line);
  int64_t base = at;
  Slide(r, s, base);
  auto pos = [&] { return static_cast<int>(at - base); };
  auto refill = [&] {
    base = at;
    Slide(r, s, base);
  };
  for (; current < line; ++current) {
    for (int n = 0; n < pixels;) {
      if (at >= s->end) Damaged(fp2filename(r->handle), NLSLookup("@HDFRLEShort:a compressed image ends early"));
      // Both bytes of a run must be inside the window. Skipping a literal can also carry the
      // position past the window, and the same test catches that.
      if (pos() > kWindow - 2) refill();
      const uint8_t code = r->window[static_cast<size_t>(pos())];
      n += code & 0x7F;
      at += (code & 0x80) ? 2 : (code & 0x7F) + 1;
      if ((code & 0x7F) == 0 && !(code & 0x80)) ++at;  // an empty literal cannot stall the scan
    }
  }
  // Stored before decoding, while `at` is still on the line's first code. The next line's start is
  // known only after the loop, so an error midway leaves the old nextLine and nextOffset in place.
  s->lastLine = line;
  s->lastOffset = at;
  refill();
  for (int n = 0; n < pixels;) {
    if (at >= s->end) Damaged(fp2filename(r->handle), NLSLookup("@HDFRLEShort:a compressed image ends early"));
    if (pos() > kWindow - 2) refill();
    const uint8_t code = r->window[static_cast<size_t>(pos())];
    const int count = code & 0x7F;
    if (code & 0x80) {
      const uint8_t v = r->window[static_cast<size_t>(pos() + 1)];
      // A run may reach past the end of the line. The surplus is dropped to protect the buffer,
      // but `at` still moves over the whole code, just as in the skipping loop, so both loops
      // agree on where lines start.
      const int k = std::min(count, pixels - n);
      std::memset(out + n, v, static_cast<size_t>(k));
      n += k;
      at += 2;
    } else {
      // A literal must lie whole in the window for the copy. At position 1950 with 100 bytes, 2052
      // exceeds 2048, so the window is moved to start at this code.
      if (count + pos() + 2 > kWindow) refill();
      const int k = std::min(count, pixels - n);
      std::memcpy(out + n, r->window.data() + pos() + 1, static_cast<size_t>(k));
      n += k;
      at += count + 1;
      if (count == 0) ++at;
    }
  }
  s->nextLine = line + 1;
  s->nextOffset = at;
}

// Writes an empty file of the wanted layout and reopens it through OpenFile, so a created file
// gets its record and channels the same way as an existing one. Size, type and channel count are
// checked before DKOpen, so those refusals never touch a file already at path.
FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType) {
  if (pixels < 1 || lines < 1 || channels < 1) IMPErrInt(11, IMP_ERROR, "pixels", std::min(pixels, lines), -1);
  const bool bytes = dataType == GDB_CHAN_8U;
  if (bytes && (pixels > 32767 || lines > 32767)) IMPErrInt(11, IMP_ERROR, "pixels", std::max(pixels, lines), -1);
  if (!bytes && dataType != GDB_CHAN_16S && dataType != GDB_CHAN_16U && dataType != GDB_CHAN_32R)
    IMPErrInt(22, IMP_ERROR, "dataType", dataType, -1);
  // The descriptors live between byte 10 and the first element.
  const int64_t count = 1 + int64_t{bytes ? 4 : 2} * channels;
  // Room for 340 descriptors. Byte images take four per channel plus one shared, so 84 channels
  // fit (337) and 85 do not (341); other types take two and stop at 169.
  if (10 + 12 * count > kDescriptorSpace) IMPErrInt(49, IMP_ERROR, "channels", channels, -1);
  FILE* fp = DKOpen(path, 1, "w");
  if (!fp) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString() ? IMPErrString() : "");
  // Closes the file when an error leaves this function early. The close has its own trap so that a
  // second error can't escape from the destructor.
  struct Close {
    FILE* fp;
    ~Close() {
      if (fp) IMPTrapHere([&] { DKClose(fp); });
    }
  } closer{fp};
  std::vector<uint8_t> head(kDescriptorSpace, 0);
  std::memcpy(head.data(), kSignature, 4);
  std::vector<Descriptor> d;
  // Byte 1 is the type code and byte 2 the number of bits. SignedSixteen looks for 2 and 16 here
  // to tell signed from unsigned samples, so the two must change together.
  uint8_t nt[4] = {1, 3, 8, 0};
  if (dataType == GDB_CHAN_32R) nt[1] = 5, nt[2] = 32;
  if (dataType == GDB_CHAN_16U) nt[1] = 1, nt[2] = 16;
  if (dataType == GDB_CHAN_16S) nt[1] = 2, nt[2] = 16;
  d.push_back({kNT, 1, kDescriptorSpace, 4});
  DKWrite(fp, nt, kDescriptorSpace, 4);
  int64_t at = kDescriptorSpace + 4;
  const int size = bytes ? 1 : dataType == GDB_CHAN_32R ? 4 : 2;
  const int64_t data = int64_t{pixels} * lines * size;
  for (int c = 1; c <= channels; ++c) {
    if (bytes) {
      uint8_t id[20] = {};
      PutBig32(id, static_cast<uint32_t>(pixels));
      PutBig32(id + 4, static_cast<uint32_t>(lines));
      PutBig16(id + 8, kNT);
      PutBig16(id + 10, 1);
      PutBig16(id + 12, 1);
      d.push_back({kID, c, at, 20});
      DKWrite(fp, id, at, 20);
      at += 20;
      uint8_t id8[4];
      PutBig16(id8, static_cast<uint16_t>(pixels));
      PutBig16(id8 + 2, static_cast<uint16_t>(lines));
      d.push_back({kID8, c, at, 4});
      DKWrite(fp, id8, at, 4);
      at += 4;
      // Both descriptors point at the same pixels, so the data is stored once; AsImages counts
      // only the kRI8 one.
      d.push_back({kRI, c, at, data});
      d.push_back({kRI8, c, at, data});
    } else {
      // 22 bytes is the shortest record ReadDims accepts: rank, two dimensions and three
      // references to the number type, one for the data and one for each dimension.
      uint8_t sdd[22] = {};
      PutBig16(sdd, 2);
      PutBig32(sdd + 2, static_cast<uint32_t>(lines));
      PutBig32(sdd + 6, static_cast<uint32_t>(pixels));
      for (int k = 0; k < 3; ++k) {
        PutBig16(sdd + 10 + 4 * k, kNT);
        PutBig16(sdd + 12 + 4 * k, 1);
      }
      d.push_back({kSDD, c, at, 22});
      DKWrite(fp, sdd, at, 22);
      at += 22;
      d.push_back({kSD, c, at, data});
    }
    at += data;
    // Descriptors keep offsets and lengths in 32 bits, so the running end of the data has to fit
    // in that too.
    if (at > UINT32_MAX) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  }
  // The next-block offset at bytes 6 to 9 stays zero, which marks this as the only block in the
  // chain.
  PutBig16(head.data() + 4, static_cast<uint16_t>(d.size()));
  for (size_t k = 0; k < d.size(); ++k) {
    uint8_t* p = head.data() + 10 + 12 * k;
    PutBig16(p, static_cast<uint16_t>(d[k].tag));
    PutBig16(p + 2, static_cast<uint16_t>(d[k].reference));
    PutBig32(p + 4, static_cast<uint32_t>(d[k].offset));
    PutBig32(p + 8, static_cast<uint32_t>(d[k].length));
  }
  // Written after the loop because the element offsets are only known then. The signature goes out
  // with it, so a creation that fails earlier leaves a file that HDFTestOpen doesn't recognise.
  if (DKWrite(fp, head.data(), 0, kDescriptorSpace) != kDescriptorSpace) IMPErrChar(IMPErrno(), IMP_ERROR, "fp", path);
  // The elements' bytes are the engine's to fill; the file already has
  // their length, so that the open finds every element inside it.
  const uint8_t zero = 0;
  DKWrite(fp, &zero, at - 1, 1);
  // Cleared before the explicit close so that the destructor doesn't close the file a second time.
  closer.fp = nullptr;
  DKClose(fp);
  return OpenFile(path, "r+");
}

}  // namespace

// The result counts only the descriptors kept on opening, so it can differ from the position in
// the file when null or out-of-range entries were dropped.
int HDFFindDescriptor(FILE* fp, int tag, int reference) {
  HDFFileInfo_t* r = Find(fp);
  return r ? FindIn(r, tag, reference) : -1;
}

int HDFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || probe->headerLength < 4 || !probe->header) return 0;
  return std::memcmp(probe->header, kSignature, 4) == 0 ? 1 : 0;
}

FILE* HDFOpen(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, access ? access : "r"); })) return nullptr;
  return fp;
}

FILE* HDFCreate(const char* path, int pixels, int lines, int channels, int dataType, const char*) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels, dataType); })) return nullptr;
  return fp;
}

int HDFClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

int HDFSegNext(FILE* fp, int layerType, int previous) {
  HDFFileInfo_t* r = Find(fp);
  return r ? ColourTableSegNext(r->paletteEntries > 0, false, layerType, previous) : -1;
}

// pixels must be the full image width, since DecodeLine finds line starts by counting that many
// per line. The buffer is zeroed first, so a damaged line leaves zeros after its last decoded
// sample. Errors pass to the caller's trap.
int HDFReadRLELine(FILE* fp, intptr_t state, int line, int pixels, void* buffer) {
  HDFFileInfo_t* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  std::memset(buffer, 0, static_cast<size_t>(std::max(pixels, 0)));
  DecodeLine(r, reinterpret_cast<HDFRLEState_t*>(state), line, pixels, static_cast<uint8_t*>(buffer));
  return 1;
}

// Copies between the file's palette and a table of 256 values for each colour in turn. A read
// gives zeros beyond the last stored entry; a write drops those entries, as the element keeps its
// size.
int HDFPctIO(FILE* fp, int write, int segment, uint8_t* table) {
  return IMPTrapHere([&] {
    HDFFileInfo_t* r = Find(fp);
    // Must come before paletteEntries is read: r may be null here, and the code below counts on
    // this check not returning in that case.
    CheckTableAccess(fp, r != nullptr, write, fpTestFlag(fp, FPF_WRITE) != 0, segment,
                     r && r->paletteEntries > 0 && segment == 1);
    const int n = r->paletteEntries;
    std::vector<uint8_t> b(static_cast<size_t>(n) * 3, 0);
    DKRead(fp, b.data(), r->paletteOffset, static_cast<int64_t>(b.size()));
    // Maps an entry and colour to the file's byte order. With 16 entries, entry 5 of colour 2 is
    // byte 37 when stored by colour and byte 17 when stored by entry.
    auto at = [&](int entry, int colour) -> uint8_t& {
      return r->paletteInterlace == 2 ? b[static_cast<size_t>(colour * n + entry)]
                                      : b[static_cast<size_t>(entry * 3 + colour)];
    };
    if (write == 0) {
      std::memset(table, 0, 768);
      for (int e = 0; e < n; ++e)
        for (int c = 0; c < 3; ++c) table[256 * c + e] = at(e, c);
      return;
    }
    for (int e = 0; e < n; ++e)
      for (int c = 0; c < 3; ++c) at(e, c) = table[256 * c + e];
    if (DKWrite(fp, b.data(), r->paletteOffset, static_cast<int64_t>(b.size())) != static_cast<int64_t>(b.size()))
      IMPErrChar(IMPErrno(), IMP_ERROR, "fp", fp2filename(fp));
  })
             ? 1
             : 0;
}

// Returns the code DecodeGeosys gives for the projection, or 0 after a trapped error.
int HDFProjectionIO(FILE* fp, int direction, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp)) IMPErrChar(46, IMP_ERROR, "fp", "");
    HDFFileInfo_t* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", fp2filename(fp));
    bool goode = false;
    for (const Descriptor& d : r->descriptors) {
      if (d.tag != kSDC) continue;
      std::vector<uint8_t> b = ReadElement(r, d, 100);
      // The zero ends the text for strstr, which would otherwise run past the buffer when the 100
      // bytes hold none.
      b.push_back(0);
      if (std::strstr(reinterpret_cast<const char*>(b.data()), "Goode")) goode = true;
    }
    int pixels = 0, lines = 0, channels = 0;
    RawSizeInfo(fp, &pixels, &lines, &channels);
    // The georeferencing is constant and fits only this exact size, so a file of other dimensions
    // takes the raw engine's even when its text matches. Writes go to the raw engine too.
    if (goode && direction == 0 && pixels == 5004 && lines == 2168)
      Geosys2ProjInfo(projection, "GOODE       E019", -20011500.0, 8669500.0, 8000.0, -8000.0);
    else
      RawProjectionIO(fp, direction, projection);
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

// Returns 1 only when the text is a label from the file itself; requests passed to the raw engine
// return 0. The label is cut to 80 characters, so text needs room for 81 bytes.
int HDFChanDescIO(FILE* fp, int mode, int channel, char* text) {
  HDFFileInfo_t* r = Find(fp);
  if (r && mode == 0 && text && channel >= 1 && channel <= static_cast<int>(r->labels.size()) &&
      r->labelled[static_cast<size_t>(channel - 1)]) {
    const std::string& l = r->labels[static_cast<size_t>(channel - 1)];
    const size_t n = std::min<size_t>(l.size(), 80);
    std::memcpy(text, l.data(), n);
    text[n] = '\0';
    return 1;
  }
  RawChanDescIO(fp, mode, channel, text);
  return 0;
}

void HDFRegister() {
  IMPTrapHere([] {
    // Null means the format number could not be reserved, and nothing is filled in.
    GDBInfo_s* info = GDBRegister(HDF_FORMAT);
    if (!info) return;
    // Size and pixel access go straight to the raw engine, which works from the layout set on
    // opening and calls back into HDFReadRLELine for compressed channels.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->MetaDataIO = RawMetaDataIOWithPCT;
    info->Test = HDFTestOpen;
    info->Open = HDFOpen;
    info->Create = HDFCreate;
    info->Close = HDFClose;
    info->PctIO = HDFPctIO;
    info->SegNext = HDFSegNext;
    info->ChanDescIO = HDFChanDescIO;
    info->ProjectionIO = HDFProjectionIO;
    std::strcpy(info->ShortName, "HDF");
    info->Description = "NCSA Hierarchical Data Format";
  });
}

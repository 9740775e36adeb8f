// The VICAR, UNIDSK-VMS and WorldMap drivers: each header read into the raw engine's description of the pixel
// arrays (label keys, header blocks, or the "rh" file's sizes), the open handles kept per driver, and the
// registrations.
#include "base/gdbfrmts/vicar/vicar.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"

namespace {

// One open handle of a driver; the raw engine holds the layout.
struct HeaderFile {
  // Chains the open handles of one driver. The three heads below stay separate because each
  // driver's close searches only its own.
  HeaderFile* next = nullptr;
  FILE* handle = nullptr;
};

// The heads start null. An open function gives the address of its head to the unwind object, and
// the matching close gives the same address to CloseInTrap, so the two must name the same
// variable.
HeaderFile* gUni = nullptr;
HeaderFile* gVicar = nullptr;
HeaderFile* gWorldMap = nullptr;

// The comparison is exact, so "rb" or "w" is refused. A null mode is refused too, which is why the
// callers put an empty text in the message instead of the pointer.
bool ReadOnlyOrUpdate(const char* mode) { return mode && (!std::strcmp(mode, "r") || !std::strcmp(mode, "r+")); }

// Registers a driver of the raw engine's slots with its own open, close
// and probe, when the format number is free.
void RegisterHeaderDriver(int format, const char* code, const char* description,
                          FILE* (*open)(const char*, const char*), int (*close)(FILE*),
                          int (*probe)(const GDBTestInfo*)) {
  // The registration runs in a trap of its own, so an error raised inside ends this driver's
  // registration and does not reach the caller.
  IMPTrapHere([&] {
    GDBInfo_s* info = GDBRegister(format);
    if (!info) return;
    // The eight slots down to GetChanInfo are the same for the three drivers, because after the
    // open every pixel request depends only on the layout given to the raw engine. Only open,
    // close and probe differ.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = open;
    info->Close = close;
    info->Test = probe;
    // The copy does not check for room. The codes passed here have three letters, so four bytes
    // are written with the end mark.
    std::strcpy(info->ShortName, code);
    info->Description = description;
  });
}

// ---- UNIDSK-VMS ----

constexpr int kBlock = 512, kUniHeader = 13 * kBlock;

// Each byte is widened to unsigned before its shift, since a top byte of 128 or more moved by 24
// would not fit a signed int. The bytes 0x10 0x27 0 0 give 0x2710, which is 10000.
int32_t Little32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

// The mark is a dash at bytes 20 and 24 and the little-endian integer 1 at byte 232. The length is
// tested first so that no index goes past the data. Byte 235 is compared only when it was read, so
// exactly 235 bytes can still pass.
bool UniMarked(const uint8_t* h, int64_t length) {
  return length > 234 && h[20] == '-' && h[24] == '-' && h[232] == 1 && h[233] == 0 && h[234] == 0 &&
         (length <= 235 || h[235] == 0);
}

FILE* OpenUni(const char* path, const char* mode) {
  // The error calls in the open functions are relied on not to come back: the lines after them use
  // the value just tested. These functions must therefore run inside Trapped, which turns the
  // error into a null handle.
  if (!ReadOnlyOrUpdate(mode)) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, UNIDSK_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  // Set up as soon as the handle exists, so that every later error leaves through it. The handle
  // reaches the caller only by Keep at the end.
  OpenUnwind<HeaderFile> unwind(&gUni, fp);
  // The buffer has its full 6656 bytes, zero-filled, whatever the file holds, so the fixed offsets
  // below stay inside it even after a short read.
  std::vector<uint8_t> h(kUniHeader, 0);
  const int64_t got = DKRead(fp, h.data(), 0, kUniHeader);
  // Only the last two decimal digits count, so a stored 1022 is layout 22. With fewer than 312
  // bytes read all fields become 0, and the range test below refuses the file.
  int code = got >= 312 ? Little32(&h[236]) % 100 : 0;
  const int lines = got >= 312 ? Little32(&h[280]) : 0, channels = got >= 312 ? Little32(&h[284]) : 0;
  const int pixels = got >= 312 ? Little32(&h[288]) : 0, blocks = got >= 312 ? Little32(&h[304]) : 0;
  auto inside = [](int v, int high) { return v >= 1 && v <= high; };
  // These limits also keep the arithmetic small: a row is at most 64000 bytes, and offsets are
  // computed in 64 bits.
  if (!UniMarked(h.data(), got) || (code != 21 && code != 22 && code != 31 && code != 32) || !inside(lines, 32000) ||
      !inside(channels, 1024) || !inside(pixels, 32000) || !inside(blocks, 32000))
    IMPErrChar(177, IMP_ERROR, "filename", path);
  // An 8-bit line-interleaved layout may name a block that says the
  // samples are 16-bit.
  if (code == 21 && h[252] == 1 && got >= 2564) {
    uint8_t block[kBlock] = {};
    // The block number comes from the file, so it is widened before the multiplication, and a
    // negative position is refused before the read.
    const int64_t at = int64_t{Little32(&h[2560])} * kBlock;
    if (at >= 0 && DKRead(fp, block, at, kBlock) >= 12 && block[8] == 1 && block[9] == 0 && block[10] == 0 &&
        block[11] == 0)
      code = 22;
  }
  // The record is made only after the header has been accepted.
  unwind.NewRecord();
  const bool wide = code == 22 || code == 32;
  const int64_t size = wide ? 2 : 1;
  // Rows are padded to whole 512-byte blocks. For 1000 two-byte pixels, 2000 bytes become (2000 +
  // 511) / 512 = 4 blocks, or 2048 bytes.
  const int64_t row = (pixels * size + kBlock - 1) / kBlock * kBlock;
  // The stored block number counts from 1: 14 gives 13 * 512 = 6656, just after the header blocks.
  const int64_t start = int64_t{blocks - 1} * kBlock;
  const bool lineInterleaved = code == 21 || code == 22;
  const int type = wide ? 3 : 1;
  // The engine signals failure by its return value, so its error number and text are raised again
  // here to reach the trap and the unwinding.
  if (RawDefine(fp, pixels, lines, channels, type, lineInterleaved ? RAW_INTERLEAVE_LINE : RAW_INTERLEAVE_BAND,
                int64_t{blocks} * kBlock) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  for (int k = 1; k <= channels; ++k) {
    // With 3 channels, rows of 1024 bytes and a start of 6656, line-interleaved channel 2 begins
    // at 7680 and its lines lie 3072 bytes apart. In the band layout it begins after all lines of
    // channel 1, and its lines are 1024 bytes apart.
    const int64_t first = lineInterleaved ? start + (k - 1) * row : start + (k - 1) * row * lines;
    RawSetChanInfo(fp, k, first, size, lineInterleaved ? channels * row : row, type, code == 21 ? 0 : 1);
  }
  return unwind.Keep();
}

// ---- VICAR ----

constexpr int kVicarFirstRead = 2048;

// The value of the first item `key` (its text up to and including the
// equals sign and any opening quote) of the label: the text up to the next
// blank, or up to the closing quote of a quoted value; false when there is
// no such item. Items start the label or follow a blank.
bool Item(const std::string& label, const char* key, std::string* value) {
  const size_t n = std::strlen(key);
  for (size_t at = label.find(key); at != std::string::npos; at = label.find(key, at + 1)) {
    // A match inside a longer name is passed over. In "XNS=4 NS=512" the key "NS=" is first found
    // after the X and skipped, and the second match gives "512".
    if (at != 0 && label[at - 1] != ' ') continue;
    const size_t from = at + n;
    // The key itself decides how the value ends: a key written with an opening quote reads up to
    // the next quote, so such a value may hold blanks. With no end found, the rest of the label is
    // taken.
    const bool quoted = key[n - 1] == '\'';
    const size_t end = quoted ? label.find('\'', from) : label.find(' ', from);
    *value = label.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return true;
  }
  return false;
}

// For items the layout cannot do without: a missing one raises an error that carries `name`, so no
// default reaches the caller.
int Number(const std::string& label, const char* key, const char* name) {
  std::string text;
  if (!Item(label, key, &text)) IMPErrChar(34, IMP_ERROR, name, " ");
  return ScanInt(text.c_str(), static_cast<int>(text.size()));
}

FILE* OpenVicar(const char* path, const char* mode) {
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(11, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, VICAR_FORMAT, "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<HeaderFile> unwind(&gVicar, fp);
  // The size is used twice: it limits the first read, and later it limits the label size that the
  // file claims for itself.
  const int64_t fileSize = DKSize(path);
  std::string label(static_cast<size_t>(fileSize < kVicarFirstRead ? (fileSize > 0 ? fileSize : 0) : kVicarFirstRead),
                    '\0');
  // Cut to the bytes really read, so that the searches do not run over the filler zeros.
  label.resize(static_cast<size_t>(DKRead(fp, label.data(), 0, static_cast<int64_t>(label.size()))));
  std::string text;
  if (!Item(label, "LBLSIZE=", &text)) IMPErrChar(34, IMP_ERROR, "LBLSIZE", " ");
  const int64_t labelSize = ScanInt64(text.c_str(), static_cast<int>(text.size()));
  // A second read is needed only when the label is longer than the part already held. A label of
  // 4096 bytes in a larger file is read again whole from offset 0. The test against the file size
  // comes before the allocation, so a false size cannot ask for more memory than the file has
  // bytes.
  if (labelSize > static_cast<int64_t>(label.size()) && labelSize <= fileSize) {
    label.assign(static_cast<size_t>(labelSize), '\0');
    label.resize(static_cast<size_t>(DKRead(fp, label.data(), 0, labelSize)));
  }
  // A label stops at its first zero byte.
  label.resize(std::strlen(label.c_str()));
  if (!Item(label, "FORMAT='", &text)) IMPErrChar(34, IMP_ERROR, "FORMAT", " ");
  const std::string format = text.substr(0, 4);
  // Type 0 stands for an unknown format. It is reported only after the three sizes have been read,
  // so a missing NL, NS or NB is reported first.
  int type = 0, size = 0;
  if (!strncasecmp(format.c_str(), "BYTE", 4))
    type = 1, size = 1;
  else if (!strncasecmp(format.c_str(), "HALF", 4))
    type = 2, size = 2;
  else if (!strncasecmp(format.c_str(), "REAL", 4))
    type = 4, size = 4;
  const int lines = Number(label, "NL=", "NL"), samples = Number(label, "NS=", "NS");
  const int bands = Number(label, "NB=", "NB");
  if (!type) IMPErrChar(108, IMP_ERROR, "FORMAT", format.c_str());
  std::string intFormat;
  // Without an INTFMT item, or with one that starts with HIGH, the order is 0. Another value, such
  // as LOW, gives 1.
  const int byteOrder = Item(label, "INTFMT='", &intFormat) && strncasecmp(intFormat.c_str(), "HIGH", 4) != 0 ? 1 : 0;
  if (!Item(label, "ORG='", &text)) IMPErrChar(33, IMP_ERROR, "ORG", " ");
  const std::string org = text.substr(0, 3);
  // Stays -1 when no organisation matches, which the test below the chain turns into an error.
  int interleaving = -1;
  if (!strncasecmp(org.c_str(), "BIL", 3))
    interleaving = RAW_INTERLEAVE_LINE;
  else if (!strncasecmp(org.c_str(), "BIP", 3))
    interleaving = RAW_INTERLEAVE_PIXEL;
  else if (!strncasecmp(org.c_str(), "BSQ", 3))
    interleaving = RAW_INTERLEAVE_BAND;
  if (interleaving < 0) IMPErrChar(108, IMP_ERROR, "ORG", org.c_str());
  unwind.NewRecord();
  // The header size is given as 0 because the loop below sets each channel's start itself, with
  // the label size included.
  if (RawDefine(fp, samples, lines, bands, type, interleaving, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Widened to 64 bits because the products below can exceed an int for large images.
  const int64_t p = size, ns = samples, nl = lines, nb = bands;
  for (int k = 1; k <= bands; ++k) {
    // The label size is the offset of the first sample. The default line step covers all bands of
    // a line, which fits the line and pixel layouts; only the band layout replaces it.
    int64_t start = labelSize, pixelStep = p, lineStep = nb * ns * p;
    if (interleaving == RAW_INTERLEAVE_LINE) {
      // Take 100 samples, 50 lines, 3 bands of HALF and a label of 2048: band 2 starts one row
      // later, at 2248, with a line step of 600.
      start += (k - 1) * ns * p;
    } else if (interleaving == RAW_INTERLEAVE_PIXEL) {
      // In the same image band 2 starts one sample later, at 2050, and the pixel step becomes 3 *
      // 2 = 6.
      start += (k - 1) * p;
      pixelStep = nb * p;
    } else {
      // Here band 2 starts after a whole band, at 2048 + 100 * 50 * 2 = 12048, and the line step
      // shrinks to 200.
      start += (k - 1) * ns * nl * p;
      lineStep = ns * p;
    }
    RawSetChanInfo(fp, k, start, pixelStep, lineStep, type, byteOrder);
  }
  return unwind.Keep();
}

// ---- WorldMap ----

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  // The size test must come first, since a text shorter than the ending would put the pointer
  // before its start. Case is ignored.
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

// The header and image files of a path; false for a path of another
// ending.
bool WorldMapNames(const std::string& path, std::string* header, std::string* image) {
  if (EndsWith(path, ".rh")) {
    *header = path;
    // Only the two letters are cut and the dot stays: "a.rh" gives "a." and then "a.bsq". If that
    // file does not exist, "a.bsf.w" is returned unchecked, so the caller has to test it.
    const std::string base = path.substr(0, path.size() - 2);
    *image = DKCheck((base + "bsq").c_str()) ? base + "bsq" : base + "bsf.w";
    return true;
  }
  // The header's ending is always added in small letters: "A.BSQ" looks for "A.rh".
  for (const char* ending : {".bsq", ".bsf.w"})
    if (EndsWith(path, ending)) {
      *image = path;
      *header = path.substr(0, path.size() - std::strlen(ending)) + ".rh";
      return true;
    }
  return false;
}

// The fourth blank-separated word of the line, 0 without one.
int FourthWord(const char* line) {
  std::vector<std::string> words;
  std::string word;
  // The loop has no end condition because the end mark must first store the last word, as a blank
  // does. Runs of blanks add nothing, since an empty word is not stored.
  for (const char* p = line;; ++p) {
    if (!*p || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (!*p) break;
    } else {
      word += *p;
    }
  }
  return words.size() >= 4 ? ScanInt(words[3].c_str(), static_cast<int>(words[3].size())) : 0;
}

FILE* OpenWorldMap(const char* path, const char* mode) {
  if (!ReadOnlyOrUpdate(mode)) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  if (!DKCheck(path)) IMPErrChar(3, IMP_ERROR, "FILE", path);
  std::string header, image;
  if (!WorldMapNames(path, &header, &image)) IMPErrChar(19, IMP_ERROR, "FILE", path);
  // Both files are tested before either is opened, so an error names the one that is absent,
  // whichever of the two the caller passed.
  if (!DKCheck(image.c_str())) IMPErrChar(3, IMP_ERROR, "FILE", image.c_str());
  if (!DKCheck(header.c_str())) IMPErrChar(3, IMP_ERROR, "FILE", header.c_str());
  int pixels = 0, lines = 0;
  {
    FILE* text = DKOpen(header.c_str(), WORLDMAP_FORMAT, "rt");
    if (!text) IMPErrChar(3, IMP_ERROR, "FILE", header.c_str());
    struct Closer {
      FILE* fp;
      // Closes the header at the end of this block, before the image is opened.
      ~Closer() { DKClose(fp); }
    } closer{text};
    // Reading stops once both sizes are positive. The first positive value of each counts, and a
    // line that yields 0 leaves the search open for a later one.
    for (const char* line = DKReadLine(text); line && (pixels <= 0 || lines <= 0); line = DKReadLine(text)) {
      if (pixels <= 0 && !strncasecmp(line, "sizpix_x", 8)) pixels = FourthWord(line);
      if (lines <= 0 && !strncasecmp(line, "sizpix_y", 8)) lines = FourthWord(line);
    }
  }
  if (pixels <= 0 || lines <= 0) IMPErrChar(19, IMP_ERROR, "FILE", header.c_str());
  // The caller's mode applies to the image alone; the header was opened for reading only.
  FILE* fp = DKOpen(image.c_str(), WORLDMAP_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", image.c_str());
  OpenUnwind<HeaderFile> unwind(&gWorldMap, fp);
  unwind.NewRecord();
  // One band of 8-bit pixels starting at byte 0. The engine's own layout for this is enough, so no
  // channel is set separately.
  if (RawDefine(fp, pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

// The open function is a template argument, so each driver gets a plain function that fits the
// Open slot. A null path returns null without an error, while a null mode goes on to the open
// function, which raises one.
template <FILE* (*Open)(const char*, const char*)>
FILE* Trapped(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = Open(path, mode); })) return nullptr;
  return fp;
}

}  // namespace

int UNIProbe(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header &&
                 UniMarked(reinterpret_cast<const uint8_t*>(probe->header), probe->headerLength)
             ? 1
             : 0;
}

FILE* UNIOpen(const char* path, const char* mode) { return Trapped<OpenUni>(path, mode); }
int UNIClose(FILE* fp) { return CloseInTrap(&gUni, fp); }

void UNIRegister() { RegisterHeaderDriver(UNIDSK_FORMAT, "UNI", "UNIDSK-VMS", UNIOpen, UNIClose, UNIProbe); }

int VICARProbe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  // Built with the given length, so the search neither needs an end mark nor stops at a zero byte.
  // The key may stand anywhere here, a looser test than the one Item makes at the open.
  const std::string header(probe->header, static_cast<size_t>(probe->headerLength));
  return header.find("LBLSIZE=") != std::string::npos ? 1 : 0;
}

FILE* VICAROpen(const char* path, const char* mode) { return Trapped<OpenVicar>(path, mode); }
int VICARClose(FILE* fp) { return CloseInTrap(&gVicar, fp); }

void VICARRegister() { RegisterHeaderDriver(VICAR_FORMAT, "VIC", "VICAR", VICAROpen, VICARClose, VICARProbe); }

int WMPProbe(const GDBTestInfo* probe) {
  // Unlike the other two probes this one decides by the path, because the image file itself is
  // plain pixels with nothing to recognise.
  if (!probe || probe->kind == 0 || !probe->path) return 0;
  const std::string path = probe->path;
  std::string header, image;
  if (path.size() < 6 || !WorldMapNames(path, &header, &image)) return 0;
  // Only the header is tested. A missing image is found by the open, which then raises an error.
  return DKCheck(header.c_str()) ? 1 : 0;
}

FILE* WMPOpen(const char* path, const char* mode) { return Trapped<OpenWorldMap>(path, mode); }
int WMPClose(FILE* fp) { return CloseInTrap(&gWorldMap, fp); }

void WMPRegister() { RegisterHeaderDriver(WORLDMAP_FORMAT, "WMP", "WorldMap", WMPOpen, WMPClose, WMPProbe); }

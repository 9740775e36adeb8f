// The X bitmap driver: probing and parsing the text into the in-memory bitmap, the text written at close, the
// segment description and hot-spot metadata, bitmap reads and writes, and the registration.
#include "base/gdbfrmts/xbm/xbm.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/besidefile.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"

namespace {

// Reads the whole text of an X bitmap into a buffer of bits and lets the raw engine serve that
// buffer as a bitmap segment. Opening probes the first bytes, parses the text into a record and
// then describes the buffer to the engine, in that order. Creating starts from zeroed bits under a
// reserved name, and the text is made only at close, when the finished file takes the place of its
// target. Every open file has a record in one shared list, and a successful lookup leaves the
// wanted record at its head. The record's writeAtClose flag separates created files, which accept
// changes, from opened ones, which do not.
struct XBMFileInfo {
  XBMFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int width = 0;
  int height = 0;
  // Rows take whole bytes, so this is the width divided by eight and rounded up: 10 pixels take 2
  // bytes.
  int lineBytes = 0;
  // Holds lineBytes * height bytes. Describe hands the address of this storage to the raw engine,
  // so it must have its final size before that call.
  std::vector<uint8_t> bits;
  bool hotSpot = false;
  int hotX = 0, hotY = 0;
  StringList metadata = nullptr;
  std::string name;  // of the arrays written
  // Set only by CreateFile. It decides whether Close makes a text and whether new metadata and bit
  // writes are accepted.
  bool writeAtClose = false;
  // A created bitmap is written under a reserved name beside its target
  // and takes its place at close.
  std::string target;
  ~XBMFileInfo() { DestroyStringList(metadata); }
};

XBMFileInfo* gFiles = nullptr;

// Once Promote has succeeded the record sought is the list head, which is why gFiles itself is the
// result.
XBMFileInfo* Known(const void* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
  return gFiles;
}

// The key "_width" has to end within the first 50 bytes. With single spaces, "#define " takes 8 of
// them and the key 6, which leaves 36 for the array's name.
bool ProbeText(const char* head, int length) {
  if (length < XBM_PROBE_SIZE || strncasecmp(head, "#define", 7) != 0) return false;
  return std::string(head, XBM_PROBE_SIZE).find("_width") != std::string::npos;
}

// Parse goes on to use its sizes without a second check, so this must not return; the abort keeps
// that promise even if IMPError came back.
[[noreturn]] void InvalidFormat(const char* path) {
  IMPError(34, IMP_ERROR, NLSLookup("@InvalidFormatIn_FLN_:Invalid format in file %s"), path);
  std::abort();
}

// The decimal number after `key` in the line, which must leave at least
// two characters after it; -1 when the key is absent.
long NumberAfter(const std::string& line, const char* key, bool* found) {
  const size_t at = line.find(key);
  *found = at != std::string::npos;
  if (!*found) return -1;
  const size_t from = at + std::strlen(key);
  // The key counts as found even when the line is too short for a number, so the caller gets -1
  // together with a true flag.
  if (line.size() < from + 2) return -1;
  // In "#define a_width 16" the text after the key is " 16"; strtol skips the blank and gives 16.
  // Text that is no number gives 0, which Parse refuses as a width or height.
  return std::strtol(line.c_str() + from, nullptr, 10);
}

// Stores the array's values from the text after its "_bits" line.
void ReadValues(XBMFileInfo* r, const std::vector<std::string>& lines, size_t first) {
  size_t stored = 0;
  int words = -1;  // decided by the first value
  // Values beyond the bitmap's size are dropped, and bytes the text gives no value for keep the
  // zero that Parse put there.
  const size_t limit = r->bits.size();
  for (size_t l = first; l < lines.size(); ++l) {
    std::string line = lines[l];
    if (l == first) {
      // Values may follow the opening brace on the "_bits" line itself.
      const size_t brace = line.find('{');
      // With the brace on a later line, the "_bits" line holds no values and reading starts on the
      // next one.
      if (brace == std::string::npos) continue;
      line = line.substr(brace + 1);
    }
    bool firstPiece = true;
    char* save = nullptr;
    // strtok_r cuts the string in place, so it works on the copy of the line. Braces and
    // semicolons are separators, so a closing "};" yields no piece at all.
    for (char* piece = strtok_r(&line[0], "\t ,};\r\n", &save); piece; piece = strtok_r(nullptr, "\t ,};\r\n", &save)) {
      const bool value = std::strlen(piece) >= 2 && (piece[0] == '0') && (piece[1] == 'x' || piece[1] == 'X');
      if (!value) {
        if (firstPiece && l != first) return;
        break;
      }
      firstPiece = false;
      // The length of the first value settles the size for the whole array: "0x12" has four
      // characters and means bytes, "0x1234" has six and means 16-bit words.
      if (words < 0) words = std::strlen(piece) > 4 ? 1 : 0;
      const unsigned long v = std::strtoul(piece + 2, nullptr, 16);
      if (stored < limit) r->bits[stored++] = static_cast<uint8_t>(v);
      // A word is stored low byte first, so 0x1234 becomes 0x34, 0x12. The second test against the
      // limit drops the high byte of a last word that only half fits.
      if (words && stored < limit) r->bits[stored++] = static_cast<uint8_t>(v >> 8);
    }
  }
}

void Parse(XBMFileInfo* r, const std::string& text, const char* path) {
  std::vector<std::string> lines;
  // Lines are cut at the newline alone. A carriage return stays at the end of its line, where
  // strtol stops at it and ReadValues treats it as a separator.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  bool found = false;
  // The width must be on the first line and the height on the second; no other line is searched
  // for them.
  const long width = lines.size() > 0 ? NumberAfter(lines[0], "_width", &found) : -1;
  const long height = lines.size() > 1 ? NumberAfter(lines[1], "_height", &found) : -1;
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) InvalidFormat(path);
  const int64_t lineBytes = (width + 7) / 8;
  // Every byte of the array takes more than one character of the text: a
  // text shorter than its bitmap cannot hold it.
  if (lineBytes > static_cast<int64_t>(text.size()) / height) InvalidFormat(path);
  r->width = static_cast<int>(width);
  r->height = static_cast<int>(height);
  r->lineBytes = static_cast<int>(lineBytes);
  // The division above guarantees that lineBytes * height is no more than the length of the text,
  // so sizes claimed in a short file cannot cause a huge allocation.
  r->bits.assign(static_cast<size_t>(lineBytes * height), 0);
  size_t l = 2;
  bool haveX = false, haveY = false;
  for (; l < lines.size() && lines[l].find("_bits") == std::string::npos; ++l) {
    bool isX = false, isY = false;
    const long x = NumberAfter(lines[l], "_x_hot", &isX);
    if (isX) {
      haveX = true;
      // A hot spot outside the bitmap is moved to 0 on that axis instead of failing the open.
      r->hotX = x >= 0 && x < width ? static_cast<int>(x) : 0;
    }
    const long y = NumberAfter(lines[l], "_y_hot", &isY);
    if (isY) {
      haveY = true;
      r->hotY = y >= 0 && y < height ? static_cast<int>(y) : 0;
    }
  }
  // The search ran off the end, so there is no "_bits" line and no array to read.
  if (l >= lines.size()) InvalidFormat(path);
  // One coordinate alone makes no hot spot; both lines must have been present.
  if (haveX && haveY) {
    r->hotSpot = true;
    char value[32];
    std::snprintf(value, sizeof value, "%3d %3d", r->hotX, r->hotY);
    r->metadata = SetAuxEntry(r->metadata, "HOTSPOT_PIXEL", value);
  }
  ReadValues(r, lines, l);
}

void Describe(FILE* fp, XBMFileInfo* r) {
  if (RawDefine(fp, r->width, r->height, 0, 1, RAW_INTERLEAVE_PIXEL, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  RawSetMemBitmapInfo(fp, r->bits.data(), static_cast<int64_t>(r->bits.size()), 1, 0, r->lineBytes * 8, 1);
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, XBM_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<XBMFileInfo> unwind(&gFiles, fp);
  char head[XBM_PROBE_SIZE] = {};
  // A file shorter than the probe gives a smaller count here and is refused by ProbeText.
  if (!ProbeText(head, static_cast<int>(DKRead(fp, head, 0, XBM_PROBE_SIZE))))
    IMPErrChar(177, IMP_ERROR, "filename", path);
  const int64_t size = std::max<int64_t>(DKSize(path), 0);
  std::string text(static_cast<size_t>(size), '\0');
  // Trimmed to the bytes really read, so that a short read does not leave NUL padding to be
  // parsed.
  text.resize(static_cast<size_t>(std::max<int64_t>(DKRead(fp, &text[0], 0, size), 0)));
  XBMFileInfo* r = unwind.NewRecord();
  Parse(r, text, path);
  // Comes after Parse, which sets the dimensions and allocates the bits that are described here.
  Describe(fp, r);
  return unwind.Keep();
}

// The file's name without folder and extension, for its array names.
std::string ArrayName(const char* path) {
  std::string name = path;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // The cut is at the first dot, after the folder is gone: "/x.d/logo.old.xbm" gives "logo".
  // Cutting at the dot first would stop inside the folder's name.
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return name;
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels) {
  if (channels != 0)
    IMPError(19, IMP_ERROR, NLSLookup("@CannotWrite_CHAN_ToXBMBitFile:Cannot write %d channels to a XBM bitmap file\n"),
             channels);
  if (pixels < 1) IMPErrInt(162, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1) IMPErrInt(162, IMP_ERROR, "lines", lines, -1);
  // A file of that name stays as it is until the new one is written whole.
  DKTempFile reserved(ReserveNameBeside(path).c_str());
  FILE* fp = DKOpen(reserved.name.c_str(), XBM_FORMAT, "w+");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<XBMFileInfo> unwind(&gFiles, fp);
  XBMFileInfo* r = unwind.NewRecord();
  r->target = path;
  r->width = pixels;
  r->height = lines;
  r->lineBytes = (pixels + 7) / 8;
  // Both factors are widened before the multiplication, so a large bitmap does not overflow int.
  r->bits.assign(static_cast<size_t>(r->lineBytes) * static_cast<size_t>(lines), 0);
  r->name = ArrayName(path);
  r->writeAtClose = true;
  Describe(fp, r);
  // From here the reserved file has to outlive this function, because Close writes the text into
  // it.
  reserved.kept = true;
  return unwind.Keep();
}

std::string Text(const XBMFileInfo* r) {
  std::string t;
  char line[512];
  const char* n = r->name.c_str();
  std::snprintf(line, sizeof line, "#define %s_width %d\n#define %s_height %d\n", n, r->width, n, r->height);
  t += line;
  // These lines go between the height and the array, which is where Parse looks for them.
  if (r->hotSpot) {
    std::snprintf(line, sizeof line, "#define %s_x_hot %d\n#define %s_y_hot %d\n", n, r->hotX, n, r->hotY);
    t += line;
  }
  std::snprintf(line, sizeof line, "static char %s_bits[] = {\n   ", n);
  t += line;
  const size_t count = r->bits.size();
  for (size_t i = 0; i < count; ++i) {
    // Two digits each make every value four characters long, so ReadValues takes them back as
    // bytes and not as words.
    std::snprintf(line, sizeof line, "0x%02x", r->bits[i]);
    t += line;
    // Twelve values go on a line and the last one has no comma: 13 values give a line of twelve
    // and a line of one.
    if (i + 1 < count) t += (i + 1) % 12 == 0 ? ",\n   " : ", ";
  }
  t += "};\n";
  return t;
}

void Close(FILE* fp) {
  XBMFileInfo* r = Known(fp);
  // Written under its reserved name until it is whole; removed once its
  // handle is closed when it does not get there.
  DKTempFile unplaced(r->target.empty() ? "" : fp2filename(fp));
  // An opened file has no target, so it is marked as kept and its own file is left alone.
  unplaced.kept = r->target.empty();
  CloseRecord(&gFiles, r, [&](XBMFileInfo& f) {
    if (!f.writeAtClose) return;
    const std::string text = Text(&f);
    // A short write raises the error before PutInPlace is reached, so a file already at the target
    // stays untouched.
    if (DKWrite(fp, text.data(), 0, static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
      IMPErrChar(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "filename", f.target.c_str());
    PutInPlace(unplaced.name, f.target, fp);
    unplaced.kept = true;
  });
}

}  // namespace

int XBMTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  return ProbeText(probe->header, probe->headerLength) ? 1 : 0;
}

FILE* XBMOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int XBMClose(FILE* fp) {
  return IMPTrapHere([&] { Close(fp); }) ? 0 : -1;
}

FILE* XBMCreate(const char* path, int pixels, int lines, int channels, int, const char*) {
  FILE* fp = nullptr;
  if (!IMPTrapHere([&] { fp = CreateFile(path, pixels, lines, channels); })) return nullptr;
  return fp;
}

int XBMSegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    Known(fp);
    // There is a single bitmap segment: a search from 0 finds 1, and a search from 1 ends with -1.
    if (layerType == GDB_SEG_BITMAP && previous == 0) next = 1;
  });
  return next;
}

int XBMSegDescIO(FILE* fp, int func, int layerType, int segment, char* text) {
  return IMPTrapHere([&] {
    Known(fp);
    if (layerType == GDB_SEG_BITMAP) {
      if (segment != 1) IMPError(23, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment);
      // The caller's buffer needs room for 11 characters with the NUL. Any other func on segment 1
      // succeeds without changing anything.
      if (func == 0) std::strcpy(text, "XBM bitmap");
      return;
    }
    if (layerType == 1 && segment == 0) return;
    IMPError(20, IMP_ERROR, NLSLookup("@Invalid_SEG_Type:Invalid segment type %d."), layerType);
  })
             ? 0
             : -1;
}

StringList XBMMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) {
    IMPErrChar(177, IMP_ERROR, "file", IMPHandleValid(fp) ? fp2filename(fp) : "");
    return nullptr;
  }
  XBMFileInfo* r = gFiles;
  if (func == 1) {
    if (!r->writeAtClose) return nullptr;
    DestroyStringList(r->metadata);
    // The record keeps its own copy, so the caller still owns the list passed in.
    r->metadata = DuplicateStringList(list);
    const char* hot = FetchAuxEntry(r->metadata, "HOTSPOT_PIXEL");
    int x = 0, y = 0;
    // The hot spot changes only when two integers can be read: "  5  12" gives x 5 and y 12.
    // Otherwise the earlier one stays.
    if (hot && std::sscanf(hot, "%d %d", &x, &y) == 2) {
      r->hotSpot = true;
      r->hotX = x;
      r->hotY = y;
    }
    return nullptr;
  }
  if (!r->writeAtClose && r->hotSpot && layerType == GDB_SEG_BITMAP && object == 1)
    return DuplicateStringList(r->metadata);
  return nullptr;
}

int XBMBitmapIO(FILE* fp, int func, int segment, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                int bufferWidth, int bufferHeight) {
  // The bits of an opened file live only in memory: a write would be
  // reported done and lost at the close.
  if (func == 1 && !Known(fp)->writeAtClose) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  // For a created file these writes change the buffer that Text turns into the array at close.
  return RawMemBitmapIO(fp, func, segment, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight);
}

void XBMRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(XBM_FORMAT);
    if (!info) return;
    info->Open = XBMOpen;
    info->Test = XBMTestOpen;
    info->Close = XBMClose;
    info->SegDescIO = XBMSegDescIO;
    info->SegNext = XBMSegNext;
    info->Create = XBMCreate;
    info->MetaDataIO = XBMMetaDataIO;
    info->SizeInfo = RawSizeInfo;
    info->BitmapIO = XBMBitmapIO;
    info->ProjectionIO = RawProjectionIO;
    info->ChanDescIO = RawChanDescIO;
    std::strcpy(info->ShortName, "XBM");
    info->Description = "X-Windows Bitmap Format";
  });
}

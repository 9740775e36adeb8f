// The GIF driver: the screen descriptor and global table are read at open,
// the pixels of the first image the first time a channel is touched; the
// raw engine serves the channel from the decoded buffer. A created file,
// or one opened for update whose pixels or table changed, is written whole
// at close.
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/gif/gif.h"
#include "base/gdbfrmts/mapinfo/coordsys.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

constexpr int kNativeOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;
// A logical screen beyond this many pixels is refused: no GIF of real use
// is that large, and its buffer would be allocated on the word of a
// 13-byte header.
constexpr int64_t kMaxScreenPixels = int64_t{1} << 28;

const uint8_t kDefaultTable[16][3] = {{0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
                                      {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {200, 200, 200},
                                      {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
                                      {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255}};

struct GIFInfo_t {
  GIFInfo_t* next = nullptr;
  FILE* handle = nullptr;
  std::string imagePath;
  uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
  int32_t width = 0, height = 0;
  uint8_t* pixels = nullptr;  // malloc()ed
  // What an update open found, so that an unchanged file is not rewritten.
  std::vector<uint8_t> loadedPixels;
  uint8_t loadedTable[768] = {};
  bool created = false;
  ~GIFInfo_t() { std::free(pixels); }
};

GIFInfo_t* gFiles = nullptr;

GIFInfo_t* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

GIFInfo_t* Known(FILE* fp, int error) {
  GIFInfo_t* r = Find(fp);
  if (!r) IMPErrChar(error, IMP_ERROR, "fp", "");
  return r;
}

void Table(const GIFInfo_t* r, uint8_t* out) {
  std::memcpy(out, r->red, 256);
  std::memcpy(out + 256, r->green, 256);
  std::memcpy(out + 512, r->blue, 256);
}

void Decode(GIFInfo_t* r);

bool HasTabExtension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  return dot && (!slash || dot > slash) && strcasecmp(dot + 1, "tab") == 0;
}

bool IsSignature(const char* head) {
  return strncasecmp(head, "GIF87a", 6) == 0 || strncasecmp(head, "GIF89a", 6) == 0;
}

bool Exists(const std::string& path) {
  struct stat status;
  return DKStat(path.c_str(), &status) == 1;
}

// The path with its extension (after the last full stop of the file
// name) replaced, or given when it has none.
std::string WithExtension(const std::string& path, const char* extension) {
  const size_t slash = path.rfind('/'), dot = path.rfind('.');
  const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has ? path.substr(0, dot) : path) + "." + extension;
}

// A handle being made and its record at the head of the list: an error
// unwinding past it takes back the engine's state, the record and the
// handle.
struct PendingHandle {
  FILE* fp;
  GIFInfo_t* record;
  PendingHandle(const char* path, const std::string& image, int width, int height)
      : fp(static_cast<FILE*>(fpAlloc(path, GIF_FORMAT, nullptr))), record(new GIFInfo_t) {
    record->handle = fp;
    record->next = gFiles;
    gFiles = record;
    record->imagePath = image;
    record->width = width;
    record->height = height;
  }
  PendingHandle(const PendingHandle&) = delete;
  PendingHandle& operator=(const PendingHandle&) = delete;
  ~PendingHandle() {
    if (!fp) return;
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    UnlinkRecord(&gFiles, record);
    delete record;
    fpDealloc(fp);
  }
  // One 8-bit channel with no sample array in the file: every transfer
  // goes through the buffer. The handle is then handed out.
  FILE* Define() {
    if (RawDefine(fp, record->width, record->height, 1, 1, RAW_INTERLEAVE_BAND, 0) != 0) {
      const std::string why = IMPErrString() ? IMPErrString() : "";
      IMPError(IMPErrno(), IMP_ERROR, "%s", why.c_str());
    }
    RawSetChanInfo(fp, 1, -1, 1, record->width, 1, kNativeOrder);
    FILE* kept = fp;
    fp = nullptr;
    return kept;
  }
};

FILE* Open(const char* path, const char* access) {
  if (!access || (access[0] != 'r' && access[0] != 'R')) IMPErrChar(43, IMP_ERROR, "access", access ? access : "");
  const bool update = strcasecmp(access, "r+") == 0;
  std::string image = HasTabExtension(path) ? MapInfoRasterFile(path, "gif") : "";
  const bool named = !image.empty();
  if (!named) image = path;

  char head[GDB_PROBE_HEADER_SIZE] = {};
  FILE* file = DKOpen(image.c_str(), GDB_FORMAT_PLAIN_FILE, "r");
  if (!file) IMPErrChar(3, IMP_ERROR, "filename", image.c_str());
  const int64_t got = DKRead(file, head, 0, sizeof head);
  DKClose(file);
  if (!named && (got < 6 || !IsSignature(head)))
    IMPError(177, IMP_ERROR, NLSLookup("@_FLN_NotGIFfile:File `%s' is not a GIF file."), path);
  const int width = static_cast<uint8_t>(head[6]) | (static_cast<uint8_t>(head[7]) << 8);
  const int height = static_cast<uint8_t>(head[8]) | (static_cast<uint8_t>(head[9]) << 8);
  if (int64_t{width} * height > kMaxScreenPixels)
    IMPError(19, IMP_ERROR,
             NLSLookup("@GIFScreenTooLarge_FLN_:GIF file `%s' declares a screen of %dx%d pixels, more than can be "
                       "read."),
             image.c_str(), width, height);
  // A rewrite keeps only one image and the table: a file holding more
  // (comments, transparency, animation, local tables, interlace) is not
  // opened for update rather than losing it at close.
  if (update && !GIFRewritesWhole(image.c_str()))
    IMPError(11, IMP_ERROR,
             NLSLookup("@GIFUpdateWouldLose_FLN_:GIF file `%s' holds more than one plain image; rewriting it would "
                       "lose that, so it opens read-only only."),
             image.c_str());

  PendingHandle pending(path, image, width, height);
  GIFInfo_t* r = pending.record;
  const int flags = static_cast<uint8_t>(head[10]);
  if (flags & 0x80) {
    const int entries = 1 << ((flags & 7) + 1);
    for (int i = 0; i < entries; ++i) {
      r->red[i] = static_cast<uint8_t>(head[13 + 3 * i]);
      r->green[i] = static_cast<uint8_t>(head[14 + 3 * i]);
      r->blue[i] = static_cast<uint8_t>(head[15 + 3 * i]);
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      r->red[i] = kDefaultTable[i][0];
      r->green[i] = kDefaultTable[i][1];
      r->blue[i] = kDefaultTable[i][2];
    }
  }
  Table(r, r->loadedTable);
  if (update) fpSETflag(r->handle, FPF_WRITE);
  return pending.Define();
}

FILE* Create(const char* path, int pixels, int lines, int channels, int dataType) {
  if (dataType != 1)
    IMPError(11, IMP_ERROR,
             NLSLookup("@GIFCreate_FLN_nonCHN_8UDataNotSupported:GIFCreate(%s) - non CHN_8U data types not "
                       "supported."),
             path);
  if (channels != 1)
    IMPError(11, IMP_ERROR,
             NLSLookup("@GIFCreate_FLN_MustOneChan:GIFCreate(%s) - must create with exactly one channel."), path);
  if (Exists(path))
    IMPError(2, IMP_ERROR,
             NLSLookup("@AttemptCreateGIF_FLN_FailedAlreadyExists:Attempt to create GIF file `%s' failed.\nFile "
                       "already exists."),
             path);
  if (pixels < 1 || pixels > 65535) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 1 || lines > 65535) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  FILE* file = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w");
  if (!file) IMPErrChar(3, IMP_ERROR, "filename", path);
  const uint8_t placeholder = 0;
  const bool written = DKWrite(file, &placeholder, 0, 1) == 1;
  DKClose(file);
  if (!written) IMPErrChar(3, IMP_ERROR, "filename", path);

  PendingHandle pending(path, path, pixels, lines);
  GIFInfo_t* r = pending.record;
  r->created = true;
  r->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(int64_t{pixels} * lines), 1));
  if (!r->pixels) IMPErrChar(18, IMP_ERROR, "GIFCreate", path);
  for (int i = 0; i < 256; ++i) r->red[i] = r->green[i] = r->blue[i] = static_cast<uint8_t>(i);
  fpSETflag(r->handle, FPF_WRITE);
  return pending.Define();
}

// Writes the file whole beside itself and then puts it in place, so that a
// failed write leaves the former file as it was.
void Write(GIFInfo_t* r) {
  const std::string temporary = r->imagePath + ".new";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) IMPErrChar(3, IMP_ERROR, "filename", r->imagePath.c_str());
  const int result = WriteGIF(out, r->pixels, 0, r->width, r->height, r->red, r->green, r->blue, 256, 0, nullptr);
  const bool closed = std::fclose(out) == 0;
  if (result != 0 || !closed || std::rename(temporary.c_str(), r->imagePath.c_str()) != 0) {
    std::remove(temporary.c_str());
    IMPErrChar(3, IMP_ERROR, "filename", r->imagePath.c_str());
  }
}

bool Changed(const GIFInfo_t* r) {
  if (r->created) return true;
  uint8_t table[768];
  Table(r, table);
  if (std::memcmp(table, r->loadedTable, sizeof table) != 0) return true;
  return r->pixels && r->loadedPixels.size() == static_cast<size_t>(int64_t{r->width} * r->height) &&
         std::memcmp(r->pixels, r->loadedPixels.data(), r->loadedPixels.size()) != 0;
}

void Close(FILE* fp) {
  GIFInfo_t* r = Find(fp);
  if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
  struct Release {
    GIFInfo_t* r;
    ~Release() {
      FILE* fp = r->handle;
      UnlinkRecord(&gFiles, r);
      delete r;
      IMPTrapHere([&] {
        if (RawPromote(fp)) RawClose(fp);
      });
      fpDealloc(fp);
    }
  } release{r};
  if (!fpTestFlag(fp, FPF_WRITE)) return;
  if (!r->pixels) {
    // Untouched pixels with an unchanged table: the file stays as it is.
    if (!Changed(r)) return;
    Decode(r);
  }
  if (Changed(r)) Write(r);
}

// The first image of the file in a buffer of the raster's size: placed at
// its position on the screen, what lies outside the screen cut off.
void Decode(GIFInfo_t* r) {
  GIFPicInfo_t pic{};
  LoadGIF(r->imagePath.c_str(), &pic);
  std::free(pic.comment);
  std::unique_ptr<uint8_t, void (*)(void*)> image(pic.pixels, std::free);
  const int64_t size = int64_t{r->width} * r->height;
  if (pic.width == r->width && pic.height == r->height && pic.left == 0 && pic.top == 0) {
    r->pixels = image.release();
  } else {
    r->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size > 0 ? size : 1), 1));
    if (!r->pixels) IMPErrChar(18, IMP_ERROR, "GIF", r->imagePath.c_str());
    for (int y = 0; y < pic.height && pic.top + y < r->height; ++y) {
      const int n = std::min(pic.width, r->width - pic.left);
      if (n > 0)
        std::memcpy(r->pixels + int64_t{pic.top + y} * r->width + pic.left, image.get() + int64_t{y} * pic.width,
                    static_cast<size_t>(n));
    }
  }
  if (fpTestFlag(r->handle, FPF_WRITE) && !r->created) r->loadedPixels.assign(r->pixels, r->pixels + size);
}

}  // namespace

int GIFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header) return 0;
  if (probe->headerLength >= 6 && IsSignature(probe->header)) return 1;
  if (!probe->path || !HasTabExtension(probe->path)) return 0;
  const std::string head(probe->header, static_cast<size_t>(probe->headerLength));
  return head.find("Type \"RASTER\"") != std::string::npos &&
                 (head.find(".gif") != std::string::npos || head.find(".GIF") != std::string::npos)
             ? 1
             : 0;
}

FILE* GIFOpen(const char* path, const char* access) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Open(path, access); });
}

FILE* GIFCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* /*options*/) {
  return IMPTrapValue<FILE*>(nullptr, [&] { return Create(path, pixels, lines, channels, dataType); });
}

int GIFClose(FILE* fp) {
  return IMPTrapHere([&] { Close(fp); }) ? 0 : -1;
}

int GIFMemChanInfo(FILE* fp, int /*channel*/, void** address, int64_t* pixelStep, int64_t* lineStep, int* byteSwapped) {
  GIFInfo_t* r = Known(fp, 11);
  if (!r->pixels) Decode(r);
  if (address) *address = r->pixels;
  if (pixelStep) *pixelStep = 1;
  if (lineStep) *lineStep = r->width;
  if (byteSwapped) *byteSwapped = 1;
  return 1;
}

int GIFSegNext(FILE* fp, int segmentType, int previous) {
  Known(fp, 11);
  return segmentType == GDB_SEG_PCT && previous <= 0 ? 1 : -1;
}

int GIFPctIO(FILE* fp, int write, int /*segment*/, uint8_t* table768) {
  GIFInfo_t* r = Known(fp, 11);
  if (!write) {
    Table(r, table768);
  } else {
    std::memcpy(r->red, table768, 256);
    std::memcpy(r->green, table768 + 256, 256);
    std::memcpy(r->blue, table768 + 512, 256);
  }
  return 0;
}

int GIFProjectionIO(FILE* fp, int direction, ProjInfo_t* projection) {
  const int result = RawProjectionIO(fp, direction, projection);
  if (direction == 0 && projection) {
    const char* name = fp2filename(fp);
    if (name) {
      const std::string tab = WithExtension(name, "tab");
      if (Exists(tab)) MapInfoReadProjInfo(tab.c_str(), projection);
    }
  }
  return result;
}

namespace {
FILE* OpenSlot(const char* path, const char* access) { return GIFOpen(path, access ? access : "r"); }
}  // namespace

GDBInfo_s* GIFRegister() {
  return IMPTrapValue<GDBInfo_s*>(nullptr, [] {
    GDBInfo_s* info = GDBRegister(GIF_FORMAT);
    if (!info) return info;
    info->Test = GIFTestOpen;
    info->Open = OpenSlot;
    info->Create = GIFCreate;
    info->Close = GIFClose;
    info->MemChanInfo = GIFMemChanInfo;
    info->SegNext = GIFSegNext;
    info->PctIO = GIFPctIO;
    info->ProjectionIO = GIFProjectionIO;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->MetaDataIO = RawMetaDataIOWithPCT;
    info->Caps.MaxChannels = 1;
    std::strcpy(info->ShortName, "GIF");
    info->Description = "Compuserve GIF (tm)";
    return info;
  });
}

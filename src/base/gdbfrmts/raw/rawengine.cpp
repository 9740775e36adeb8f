// The raw engine's records, the RAW driver's registration, and describing,
// opening, creating, synchronising and closing raw files.
#include "base/gdbfrmts/raw/rawengine.h"

#include <strings.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/pixelmove.h"
#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

using namespace rawengine;

RawFileInfo* RawList = nullptr;

RawFileInfo::RawFileInfo() = default;
RawFileInfo::~RawFileInfo() { DestroyStringList(entries); }

bool RawFileInfo::IsTiled(int channel) const { return channels[static_cast<size_t>(channel - 1)].tiles != nullptr; }

bool RawFileInfo::IsFunction(int channel) const {
  const RawChannelInfo& c = channels[static_cast<size_t>(channel - 1)];
  return c.readFunc || c.writeFunc;
}

int RawPromote(const void* handle) { return handle ? Promote(handle, &RawList) : 0; }

// ---- shared helpers ----

namespace rawengine {

RawFileInfo* Known(FILE* fp, int error, const char* name) {
  if (!RawPromote(fp)) {
    const char* file = fp ? fp2filename(fp) : nullptr;
    IMPErrChar(error, IMP_ERROR, name, file ? file : "");
  }
  return RawList;
}

RawFileInfo* Find(const void* handle) {
  for (RawFileInfo* r = RawList; r; r = r->next)
    if (r->handle == handle) return r;
  return nullptr;
}

RawChannelInfo& CheckedChannel(RawFileInfo* r, int channel) {
  if (channel < 1 || channel > r->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  return r->Chan(channel);
}

PixelMover MoverOfType(int dataType, int channel) {
  switch (dataType) {
    case 1:
      return Mov8U;
    case 2:
      return Mov16S;
    case 3:
      return Mov16U;
    case 4:
      return Mov32R;
    default:
      IMPErrInt(22, IMP_ERROR, "datatype", dataType, channel);
      return nullptr;
  }
}

int SampleSize(int dataType) {
  static const int kSizes[] = {0, 1, 2, 2, 4, 4};
  return dataType >= 0 && dataType <= 5 ? kSizes[dataType] : 0;
}

const char* TypeKeyword(int dataType) {
  switch (dataType) {
    case 1:
      return "8U";
    case 3:
      return "16U";
    case 2:
      return "16S";
    default:
      return "32R";
  }
}

int TypeOfKeyword(const char* keyword) {
  static const char* const kWords[] = {"8U", "16S", "16U", "32R"};
  for (int t = 1; t <= 4; ++t)
    if (keyword && strcasecmp(keyword, kWords[t - 1]) == 0) return t;
  return 0;
}

bool ParseInt64(const char* text, int64_t* value) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || !end || *end != '\0') return false;
  *value = v;
  return true;
}

bool ParseInt(const char* text, int* value) {
  int64_t v = 0;
  if (!ParseInt64(text, &v) || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

namespace {

bool HoldsBuffer(const RawTileCache& tiles, const void* buffer) {
  for (const std::unique_ptr<uint8_t[]>& held : tiles.buffers)
    if (held.get() == buffer) return true;
  return false;
}

// Where a tile of the tiled channel whose tiles start at `key` lies; false
// when the handle has no such channel. A description may start two tiled
// channels at the same byte with tiles of other sizes: the channel is then
// the one whose tile cache holds `buffer`, so that the transfer has that
// channel's tile size.
bool TilePlace(FILE* fp, intptr_t key, int column, int row, const void* buffer, int64_t* position, int64_t* size) {
  RawFileInfo* r = Find(fp);
  RawTileCache* tiles = nullptr;
  if (r)
    for (RawChannelInfo& c : r->channels)
      if (c.tiles && c.tiles->data == key && !(tiles && HoldsBuffer(*tiles, buffer))) tiles = c.tiles.get();
  if (!tiles) return false;
  int64_t across = (int64_t{r->pixels} + tiles->tileWidth - 1) / tiles->tileWidth;
  *size = int64_t{tiles->tileWidth} * tiles->tileHeight * tiles->sampleSize;
  *position = static_cast<int64_t>(key) + (row * across + column) * *size;
  return true;
}

}  // namespace

int RawReadTile(FILE* fp, intptr_t key, int column, int row, void* buffer) {
  int64_t position = 0, size = 0;
  if (!TilePlace(fp, key, column, row, buffer, &position, &size)) return 0;
  int64_t got = DKRead(fp, buffer, position, size);
  if (got < size) std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(size - got));
  return 1;
}

int RawWriteTile(FILE* fp, intptr_t key, int column, int row, void* buffer) {
  int64_t position = 0, size = 0;
  if (!TilePlace(fp, key, column, row, buffer, &position, &size)) return 0;
  DKWrite(fp, buffer, position, size);
  return 1;
}

}  // namespace rawengine

namespace {

// Unlinks and frees a record; closes its handle when the engine opened it.
void FreeRecord(FILE* fp) {
  RawFileInfo** link = &RawList;
  while (*link && (*link)->handle != fp) link = &(*link)->next;
  RawFileInfo* r = *link;
  if (!r) return;
  *link = r->next;
  bool owns = r->ownsHandle != 0;
  delete r;
  if (owns) DKClose(fp);
}

// Closes a handle that an open or create made, when a later step fails:
// the record goes, and the handle with it.
struct OpenGuard {
  FILE* fp = nullptr;
  OpenGuard() = default;
  OpenGuard(const OpenGuard&) = delete;
  OpenGuard& operator=(const OpenGuard&) = delete;
  ~OpenGuard() {
    if (!fp) return;
    FILE* f = fp;
    IMPTrapHere([&] {
      if (RawFileInfo* r = Find(f)) {
        r->ownsHandle = 1;
        FreeRecord(f);
      } else {
        DKClose(f);
      }
    });
  }
};

// The default layout of one data type, interleaving and start offset.
void DefaultLayout(RawFileInfo* r, int dataType, int64_t start) {
  const int64_t p = SampleSize(dataType), n = r->channelCount, x = r->pixels, y = r->lines;
  for (int k = 1; k <= r->channelCount; ++k) {
    RawChannelInfo& c = r->Chan(k);
    c.dataType = dataType;
    c.sampleSize = static_cast<int32_t>(p);
    c.byteSwapped = 1;
    switch (r->interleaving) {
      case RAW_INTERLEAVE_PIXEL:
        c.pixelOffset = n * p;
        c.lineOffset = x * n * p;
        c.startOffset = start + (k - 1) * p;
        break;
      case RAW_INTERLEAVE_LINE:
        c.pixelOffset = p;
        c.lineOffset = x * n * p;
        c.startOffset = start + (k - 1) * x * p;
        break;
      default:
        c.pixelOffset = p;
        c.lineOffset = x * p;
        c.startOffset = start + (k - 1) * x * y * p;
        break;
    }
  }
}

// RawDefine without a trap of its own.
void DefineRecord(FILE* fp, int pixels, int lines, int channels, int dataType, int interleaving, int64_t start) {
  DebugOver(2, "RawDefine(\"%s\",%d,%d,%d,%d,%d,%s)\n", fp2name(fp), pixels, lines, channels, dataType, interleaving,
            PrintInt64(start));
  if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  if (pixels < 0) IMPErrInt(11, IMP_ERROR, "pixels", pixels, -1);
  if (lines < 0) IMPErrInt(11, IMP_ERROR, "lines", lines, -1);
  if (channels < 0 || channels > kMaxChannels) IMPErrInt(11, IMP_ERROR, "channels", channels, -1);
  if (channels > 0 && (dataType < 1 || dataType > 4)) IMPErrInt(11, IMP_ERROR, "datatype", dataType, -1);
  if (interleaving < 0 || interleaving > 2) IMPErrInt(11, IMP_ERROR, "interleaving", interleaving, -1);
  if (start < 0) IMPErrLong(11, IMP_ERROR, "offset", static_cast<long>(start), -1);
  __int128 end = static_cast<__int128>(start) +
                 static_cast<__int128>(pixels) * lines * SampleSize(dataType) * (channels > 0 ? channels : 1);
  if (end > kMaxPosition) IMPErrChar(11, IMP_ERROR, "pixels", MkName("%d x %d x %d", pixels, lines, channels));
  RawRegister();

  RawFileInfo* r = nullptr;
  if (RawPromote(fp)) {
    r = RawList;
    // Tiles written but not yet stored must not go with the old layout.
    for (int k = 1; k <= r->channelCount; ++k)
      if (r->IsTiled(k)) RawSyncTiles(fp, k);
    r = Known(fp, 11, "fp");
  } else {
    r = new RawFileInfo;
    r->handle = fp;
    r->next = RawList;
    RawList = r;
  }
  r->pixels = pixels;
  r->lines = lines;
  r->channelCount = channels;
  r->interleaving = interleaving;
  r->channels.clear();
  r->channels.resize(static_cast<size_t>(channels));
  r->hasFunctionChannels = false;
  r->mappingAsked = false;
  r->bitmaps.clear();
  DestroyStringList(r->entries);
  r->entries = nullptr;
  r->entries = ReadAuxFile(fp2name(fp));
  r->entriesChanged = 0;
  DefaultLayout(r, dataType, start);
  LoadOverviewEntries(fp);
  RawPromote(fp);
}

FILE* OpenRecord(const char* path, const char* mode, int pixels, int lines, int channels, int dataType,
                 int interleaving, int64_t start) {
  OpenGuard guard;
  FILE* fp = DKOpen(path, RAW_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path ? path : "");
  if (Find(fp)) {
    // A handle shared with another raw file: this one needs its own.
    DKClose(fp);
    std::string own = std::string(mode ? mode : "r") + "u";
    fp = DKOpen(path, RAW_FORMAT, own.c_str());
    if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path ? path : "");
  }
  guard.fp = fp;
  DefineRecord(fp, pixels, lines, channels, dataType, interleaving, start);
  Known(fp, 11, "fp")->ownsHandle = 1;
  guard.fp = nullptr;
  return fp;
}

[[noreturn]] void BadDescription(const char* name) {
  IMPErrChar(177, IMP_ERROR, "filename", name ? name : "");
  std::abort();
}

std::vector<std::string> Tokens(const char* text) {
  std::vector<std::string> out;
  StringList list = Tokenize(text);
  for (int i = 0; list && list[i]; ++i) out.emplace_back(list[i]);
  DestroyStringList(list);
  return out;
}

// Highest and lowest byte a channel layout reaches must lie in the file's
// possible range.
bool LayoutFits(const RawFileInfo* r, int64_t start, int64_t pixelOffset, int64_t lineOffset, int sampleSize) {
  __int128 xs = static_cast<__int128>(pixelOffset) * (r->pixels > 0 ? r->pixels - 1 : 0);
  __int128 ys = static_cast<__int128>(lineOffset) * (r->lines > 0 ? r->lines - 1 : 0);
  __int128 low = static_cast<__int128>(start) + (xs < 0 ? xs : 0) + (ys < 0 ? ys : 0);
  __int128 high = static_cast<__int128>(start) + (xs > 0 ? xs : 0) + (ys > 0 ? ys : 0) + sampleSize;
  return low >= 0 && high <= kMaxPosition;
}

// One channel definition: type, start offset, then pixel and line offsets
// or "TILED" and the tile size, then "Swapped" or "Unswapped".
void DefineChannel(FILE* fp, int channel, const std::vector<std::string>& tokens) {
  const char* name = fp2name(fp);
  if (tokens.size() < 4) BadDescription(name);
  int type = TypeOfKeyword(tokens[0].c_str());
  int64_t start = 0;
  if (!type || !ParseInt64(tokens[1].c_str(), &start) || start < 0) BadDescription(name);
  int swapped = tokens.size() >= 5 && strcasecmp(tokens[4].c_str(), "swapped") == 0 ? 1 : 0;
  RawFileInfo* r = Known(fp, 11, "raw_fp");
  if (strcasecmp(tokens[2].c_str(), "TILED") == 0) {
    int tile = 0;
    if (!ParseInt(tokens[3].c_str(), &tile) || tile < 1 || tile > kMaxTileSize) BadDescription(name);
    // Sizes up to the largest int: the rounding up must not overflow.
    int64_t across = (int64_t{r->pixels} + tile - 1) / tile, down = (int64_t{r->lines} + tile - 1) / tile;
    __int128 end = static_cast<__int128>(start) + static_cast<__int128>(across) * down * tile * tile * SampleSize(type);
    if (end > kMaxPosition) BadDescription(name);
    FCNSetTileInfo(fp, channel, type, swapped, tile, tile, RawReadTile, RawWriteTile, static_cast<intptr_t>(start));
    return;
  }
  int64_t pixelOffset = 0, lineOffset = 0;
  if (!ParseInt64(tokens[2].c_str(), &pixelOffset) || !ParseInt64(tokens[3].c_str(), &lineOffset) || pixelOffset < 1 ||
      !LayoutFits(r, start, pixelOffset, lineOffset, SampleSize(type)))
    BadDescription(name);
  RawSetChanInfo(fp, channel, start, pixelOffset, lineOffset, type, swapped);
}

FILE* OpenDescribed(const char* name, const char* mode) {
  if (!name) BadDescription(name);
  const bool rawName = strncasecmp(name, "Raw:::", 6) == 0;
  std::vector<std::string> tokens;
  std::string dataFile;
  StringList entries = nullptr;
  struct EntriesOwner {
    StringList* list;
    ~EntriesOwner() { DestroyStringList(*list); }
  } owner{&entries};
  if (rawName) {
    tokens = Tokens(name + 6);
    if (tokens.size() < 4 || !DKCheck(tokens[0].c_str())) BadDescription(name);
    dataFile = tokens[0];
    tokens.erase(tokens.begin());
  } else {
    entries = ReadAuxFile(name);
    const char* definition = FetchAuxEntry(entries, "RawDefinition");
    if (!definition) BadDescription(name);
    tokens = Tokens(definition);
    if (tokens.size() < 3) BadDescription(name);
    dataFile = name;
  }

  int pixels = 0, lines = 0, channels = 0;
  if (!ParseInt(tokens[0].c_str(), &pixels) || !ParseInt(tokens[1].c_str(), &lines) ||
      !ParseInt(tokens[2].c_str(), &channels) || pixels < 1 || lines < 1 || channels < 0 || channels > kMaxChannels)
    BadDescription(name);
  int64_t start = 0;
  int type = 1, interleaving = RAW_INTERLEAVE_BAND;
  if (tokens.size() >= 6 && tokens[3][0] != '*' && tokens[4][0] != '*' && tokens[5][0] != '*') {
    if (!ParseInt64(tokens[3].c_str(), &start) || start < 0) BadDescription(name);
    type = TypeOfKeyword(tokens[4].c_str());
    if (!type)
      IMPError(22, IMP_ERROR, NLSLookup("@DataType_EXP_For_FLN_:Data Type = `%s' for file `%s'"), tokens[4].c_str(),
               name);
    const char* il = tokens[5].c_str();
    if (strcasecmp(il, "PIXEL") == 0)
      interleaving = RAW_INTERLEAVE_PIXEL;
    else if (strcasecmp(il, "LINE") == 0)
      interleaving = RAW_INTERLEAVE_LINE;
    else if (strcasecmp(il, "BAND") == 0)
      interleaving = RAW_INTERLEAVE_BAND;
    else
      IMPError(33, IMP_ERROR, NLSLookup("@Interleaving_EXP_For_FLN_:Interleaving = `%s' for file %s"), il, name);
  }

  OpenGuard guard;
  FILE* fp = OpenRecord(dataFile.c_str(), mode, pixels, lines, channels, type, interleaving, start);
  guard.fp = fp;
  if (rawName) {
    for (size_t i = 3; i < tokens.size(); ++i) {
      if (strcasecmp(tokens[i].c_str(), "*channel") != 0) continue;
      int channel = 0;
      if (i + 1 >= tokens.size() || !ParseInt(tokens[i + 1].c_str(), &channel)) BadDescription(name);
      std::vector<std::string> definition;
      size_t j = i + 2;
      for (; j < tokens.size() && tokens[j][0] != '*'; ++j) definition.push_back(tokens[j]);
      DefineChannel(fp, channel, definition);
      i = j - 1;
    }
    RawSetAuxDefInfo(fp);
  } else {
    for (int n = 1; n <= channels; ++n) {
      RawFileInfo* r = Known(fp, 11, "fp");
      const char* value = FetchAuxEntry(r->entries, MkName("ChanDefinition-%d", n));
      if (value) DefineChannel(fp, n, Tokens(value));
    }
  }
  RawPromote(fp);
  guard.fp = nullptr;
  return fp;
}

// The interleaving of a creation option text, -1 for an unknown one.
int LayoutOfOption(const char* options) {
  if (!options || !*options || strcasecmp(options, "BAND") == 0 || strncasecmp(options, "TILED", 5) == 0)
    return RAW_INTERLEAVE_BAND;
  if (strcasecmp(options, "PIXEL") == 0) return RAW_INTERLEAVE_PIXEL;
  if (strcasecmp(options, "LINE") == 0) return RAW_INTERLEAVE_LINE;
  return -1;
}

FILE* CreateFile(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  int interleaving = LayoutOfOption(options);
  if (interleaving < 0)
    IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
  int tile = 0;
  bool tiled = options && strncasecmp(options, "TILED", 5) == 0;
  if (tiled) {
    const char* number = options + 5;
    while (*number == ' ') ++number;
    if (*number && (!ParseInt(number, &tile) || tile < 0 || tile > kMaxTileSize))
      IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
    if (tile == 0) tile = 62;
  }
  {
    DKCloser file(DKOpen(path, RAW_FORMAT, "w"));
    if (!file.fp) IMPErrChar(177, IMP_ERROR, "filename", path ? path : "");
    const uint8_t zero = 0;
    DKWrite(file.fp, &zero, 0, 1);
    file.Close();
  }
  OpenGuard guard;
  FILE* fp = OpenRecord(path, "r+", pixels, lines, channels, dataType, interleaving, 0);
  guard.fp = fp;
  // A side file left by a former file of this name describes that file
  // (its overviews, georeferencing, metadata): the new file starts afresh.
  RawFileInfo* r = Known(fp, 11, "fp");
  DropOverviews(r);
  r = Known(fp, 11, "fp");
  DestroyStringList(r->entries);
  r->entries = nullptr;
  if (tiled) {
    const int64_t across = (int64_t{pixels} + tile - 1) / tile, down = (int64_t{lines} + tile - 1) / tile;
    const int64_t step = int64_t{SampleSize(dataType)} * across * down * tile * tile;
    int64_t start = 0;
    for (int k = 1; k <= channels; ++k, start += step)
      FCNSetTileInfo(fp, k, dataType, 0, tile, tile, RawReadTile, RawWriteTile, static_cast<intptr_t>(start));
  }
  RawSetAuxDefInfo(fp);
  RawPromote(fp);
  guard.fp = nullptr;
  return fp;
}

// A channel's layout as it was, to be given to a new handle of the file.
struct SavedChannel {
  int64_t start, pixelOffset, lineOffset;
  int dataType, swapped;
  FCNLineFunc read, write;
  intptr_t funcData;
  bool tiled;
  int tileWidth, tileHeight;
  FCNTileFunc readTile, writeTile;
  intptr_t tileData;
};

FILE* ReopenFile(FILE* fp) {
  RawFileInfo* r = Known(fp, 11, "fp");
  std::vector<SavedChannel> saved;
  for (int k = 1; k <= r->channelCount; ++k) {
    const RawChannelInfo& c = r->Chan(k);
    SavedChannel s{c.startOffset,
                   c.pixelOffset,
                   c.lineOffset,
                   c.dataType,
                   c.byteSwapped,
                   c.readFunc,
                   c.writeFunc,
                   c.funcData,
                   c.tiles != nullptr,
                   0,
                   0,
                   nullptr,
                   nullptr,
                   0};
    if (c.tiles) {
      s.tileWidth = c.tiles->tileWidth;
      s.tileHeight = c.tiles->tileHeight;
      s.readTile = c.tiles->read;
      s.writeTile = c.tiles->write;
      s.tileData = c.tiles->data;
    }
    saved.push_back(s);
  }
  int type = r->channelCount > 0 ? r->Chan(1).dataType : 1;
  int64_t start = r->channelCount > 0 && r->Chan(1).startOffset >= 0 ? r->Chan(1).startOffset : 0;
  std::string name = fp2name(fp);
  OpenGuard guard;
  FILE* again = OpenRecord(name.c_str(), "r+", r->pixels, r->lines, r->channelCount, type, r->interleaving, start);
  guard.fp = again;
  // The new handle keeps every channel where the old one had it: a default
  // layout would read other bytes than the file's own.
  for (size_t i = 0; i < saved.size(); ++i) {
    const SavedChannel& s = saved[i];
    int k = static_cast<int>(i) + 1;
    if (s.tiled)
      FCNSetTileInfo(again, k, s.dataType, s.swapped, s.tileWidth, s.tileHeight, s.readTile, s.writeTile, s.tileData);
    else if (s.read || s.write)
      FCNSetChanInfo(again, k, s.dataType, s.swapped, s.read, s.write, s.funcData);
    else
      RawSetChanInfo(again, k, s.start, s.pixelOffset, s.lineOffset, s.dataType, s.swapped);
  }
  RawPromote(again);
  guard.fp = nullptr;
  return again;
}

// Writes the tiles of the tiled channels back.
void SyncAllTiles(FILE* fp) {
  RawFileInfo* r = Known(fp, 11, "fp");
  int count = r->channelCount;
  for (int k = 1; k <= count; ++k) {
    r = Known(fp, 11, "fp");
    if (r->IsTiled(k)) RawSyncTiles(fp, k);
  }
}

void SyncFile(FILE* fp) {
  SyncAllTiles(fp);
  if (fpTestFlag(fp, FPF_DKIO)) DKSync(fp);
  RawFileInfo* r = Known(fp, 11, "fp");
  if (r->sideFileOverviews) {
    for (size_t k = 0; k < r->overviews.size(); ++k) {
      const RawOverviewInfo& o = r->overviews[k];
      HeapText ref(GDBBuildREF(1, fp2name(fp), fp2name(o.file), GDB_LAYERTYPE_IMAGE, o.channel));
      std::string value = MkName("%d %d \"%s\"", o.baseChannel, o.valid, ref.get());
      std::string key = MkName("ChanOverview-%d", static_cast<int>(k + 1));
      const char* current = FetchAuxEntry(r->entries, key.c_str());
      if (!current || strcasecmp(current, value.c_str()) != 0) {
        r->entries = SetAuxEntry(r->entries, key.c_str(), value.c_str());
        r->entriesChanged = 1;
      }
    }
  }
  if (r->entriesChanged && r->entries && r->entries[0]) {
    RawWriteAuxFile(fp);
    r = Known(fp, 11, "fp");
  }
  DestroyStringList(r->entries);
  r->entries = nullptr;
  r->entries = ReadAuxFile(fp2name(fp));
  r->entriesChanged = 0;
}

}  // namespace

// ---- registration ----

GDBInfo_s* RawRegister() {
  GDBInfo_s* info = GDBRegister(RAW_FORMAT);
  if (!info) return nullptr;
  info->Test = RawProbe;
  info->Open = RawOpenDescribed;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->IntChanIO = RawIntChanIO;
  info->RealChanIO = RawRealChanIO;
  info->Hint = RawHint;
  info->Close = RawClose;
  info->Reopen = RawReopen;
  info->GetChanInfo = RawGetChanInfo;
  info->ChanDescIO = RawChanDescIO;
  info->SegDescIO = RawSegDescIO;
  info->GeorefIO = RawGeorefIO;
  info->ProjectionIO = RawProjectionIO;
  info->Create = RawCreate;
  info->MetaDataIO = RawMetaDataIO;
  info->Sync = RawSync;
  info->BuildOverviews = RawBuildOverviews;
  info->GetTileInfo = RawGetTileInfo;
  info->GetOptionKeywords = RawLayoutKeywords;
  info->GetOptionKeywordValues = RawLayoutValues;
  info->GetOptionKeywordDefault = RawLayoutDefault;
  std::strcpy(info->ShortName, "RAW");
  info->Description = "Raw Image (user described)";
  return info;
}

StringList RawLayoutKeywords() { return AddStringToList(nullptr, "Layout"); }

StringList RawLayoutValues(const char* keyword) {
  if (!keyword || strcasecmp(keyword, "Layout") != 0) return nullptr;
  StringList list = nullptr;
  for (const char* v : {"BAND", "PIXEL", "LINE", "TILED#"}) list = AddStringToList(list, v);
  return list;
}

const char* RawLayoutDefault(const char* keyword) {
  if (!keyword) return nullptr;
  if (strcasecmp(keyword, "Layout") == 0) return "BAND";
  if (strcasecmp(keyword, "TILED#") == 0) return "62";
  return nullptr;
}

// ---- probe and open ----

int RawProbe(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  if (strncasecmp(probe->path, "Raw:::", 6) == 0) return 1;
  StringList entries = ReadAuxFile(probe->path);
  int found = FetchAuxEntry(entries, "RawDefinition") != nullptr;
  DestroyStringList(entries);
  return found;
}

FILE* RawOpenDescribed(const char* name, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] { fp = OpenDescribed(name, mode); })) return nullptr;
  return fp;
}

FILE* RawOpen(const char* path, const char* mode, int pixels, int lines, int channels, int dataType, int interleaving,
              int64_t startOffset) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] { fp = OpenRecord(path, mode, pixels, lines, channels, dataType, interleaving, startOffset); }))
    return nullptr;
  return fp;
}

int RawDefine(FILE* fp, int pixels, int lines, int channels, int dataType, int interleaving, int64_t startOffset) {
  return IMPTrap([&] { DefineRecord(fp, pixels, lines, channels, dataType, interleaving, startOffset); }) ? 0 : 1;
}

FILE* RawCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] { fp = CreateFile(path, pixels, lines, channels, dataType, options); })) return nullptr;
  return fp;
}

FILE* RawReopen(FILE* fp) {
  FILE* again = nullptr;
  if (!IMPTrap([&] { again = ReopenFile(fp); })) return nullptr;
  return again;
}

// ---- queries and per-channel settings ----

int RawSizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  if (!fp || !fpValidate(fp)) IMPErrChar(29, IMP_ERROR, "fp", fp2name(fp));
  RawFileInfo* r = Known(fp, 12, "fp");
  if (pixels) *pixels = r->pixels;
  if (lines) *lines = r->lines;
  if (channels) *channels = r->channelCount;
  return 0;
}

int RawChanType(FILE* fp, int channel) {
  RawFileInfo* r = Known(fp, 11, "fp");
  return CheckedChannel(r, channel).dataType;
}

int RawHint(FILE* fp) {
  int hint = RAW_INTERLEAVE_BAND;
  if (!IMPTrap([&] { hint = Known(fp, 11, "fp")->interleaving; })) return RAW_INTERLEAVE_BAND;
  return hint;
}

int RawGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* startOffset, int64_t* pixelOffset,
                   int64_t* lineOffset, int* byteSwapped) {
  int result = 0;
  if (!IMPTrap([&] {
        RawFileInfo* r = Known(fp, 11, "raw_fp");
        const RawChannelInfo& c = CheckedChannel(r, channel);
        if (c.startOffset < 0) return;
        const char* file = fp2name(fp);
        if (!name || static_cast<int64_t>(std::strlen(file)) + 1 > nameSize)
          IMPErrChar(76, IMP_ERROR, "Filename", file);
        std::strcpy(name, file);
        if (startOffset) *startOffset = c.startOffset;
        if (pixelOffset) *pixelOffset = c.pixelOffset;
        if (lineOffset) *lineOffset = c.lineOffset;
        if (byteSwapped) *byteSwapped = c.byteSwapped;
        result = 1;
      }))
    return 0;
  return result;
}

void RawSetChanInfo(FILE* fp, int channel, int64_t startOffset, int64_t pixelOffset, int64_t lineOffset, int dataType,
                    int byteSwapped) {
  RawFileInfo* r = Known(fp, 11, "raw_fp");
  RawChannelInfo& c = CheckedChannel(r, channel);
  if (c.startOffset != startOffset || c.pixelOffset != pixelOffset || c.lineOffset != lineOffset ||
      c.dataType != dataType || c.byteSwapped != byteSwapped) {
    std::string start = PrintInt64(startOffset);
    DebugOver(2, "<RawSetChanInfo(%s,%d,%s,%" PRId64 ",%" PRId64 ",%d,%d)>\n", fp2name(fp), channel, start.c_str(),
              pixelOffset, lineOffset, dataType, byteSwapped);
  }
  c.startOffset = startOffset;
  c.pixelOffset = pixelOffset;
  c.lineOffset = lineOffset;
  c.dataType = dataType;
  c.sampleSize = SampleSize(dataType);
  c.byteSwapped = static_cast<uint8_t>(byteSwapped ? 1 : 0);
  // The mapped address depends on the start offset: ask again.
  c.mapAsked = false;
  c.mapped = nullptr;
}

void RawSetChanByteSwap(FILE* fp, int channel, int byteSwapped) {
  RawFileInfo* r = Known(fp, 11, "raw_fp");
  RawChannelInfo& c = CheckedChannel(r, channel);
  uint8_t flag = static_cast<uint8_t>(byteSwapped ? 1 : 0);
  if (c.byteSwapped != flag) DebugOver(2, "<RawDefineChanByteSwap(%s,%d,%d)>\n", fp2name(fp), channel, byteSwapped);
  c.byteSwapped = flag;
}

int RawSetAuxDefInfo(FILE* fp) {
  if (!RawPromote(fp)) return 0;
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  RawFileInfo* r = Known(fp, 11, "fp");
  r->entries = SetAuxEntry(r->entries, "RawDefinition", MkName("%d %d %d", pixels, lines, channels));
  for (int n = 1; n <= channels; ++n) {
    const char* keyword = TypeKeyword(GDBChanType(fp, n));
    r = Known(fp, 11, "fp");
    if (n > r->channelCount) break;
    const RawChannelInfo& c = r->Chan(n);
    const char* order = c.byteSwapped ? "Swapped" : "Unswapped";
    std::string value;
    if (c.tiles) {
      value = MkName("%s %s TILED %d %s", keyword, PrintInt64(static_cast<int64_t>(c.tiles->data)), c.tiles->tileWidth,
                     order);
    } else {
      std::vector<char> file(std::strlen(fp2name(fp)) + 1);
      int64_t start = 0, pixelOffset = 0, lineOffset = 0;
      int swapped = 0;
      if (!RawGetChanInfo(fp, n, file.data(), static_cast<int>(file.size()), &start, &pixelOffset, &lineOffset,
                          &swapped))
        continue;
      std::string startText = PrintInt64(start);
      value = MkName("%s %s %" PRId64 " %" PRId64 " %s", keyword, startText.c_str(), pixelOffset, lineOffset,
                     swapped ? "Swapped" : "Unswapped");
    }
    r = Known(fp, 11, "fp");
    r->entries = SetAuxEntry(r->entries, MkName("ChanDefinition-%d", n), value.c_str());
  }
  r = Known(fp, 11, "fp");
  r->entriesChanged = 1;
  return 1;
}

int RawWriteAuxFile(FILE* fp) {
  RawFileInfo* r = Find(fp);
  if (!r) return 0;
  IMPFatalScope cleared;
  IMPSetErrno(0);
  WriteAuxFile(fp2name(fp), r->entries);
  int failed = imp_errno != 0 && imp_errtype != IMP_WARNING && imp_errtype != IMP_INFO && imp_errtype != IMP_ARMED;
  return failed ? 0 : 1;
}

// ---- life cycle ----

int RawSync(FILE* fp) {
  return IMPTrap([&] { SyncFile(fp); }) ? 1 : 0;
}

int RawClose(FILE* fp) {
  if (!Find(fp)) return 0;
  DebugOver(2, "RawClose(\"%s\")\n", fp2name(fp));
  // The record goes whatever happens to the sync: the handle is closed.
  struct Remover {
    FILE* fp;
    ~Remover() {
      FILE* f = fp;
      IMPTrapHere([&] { FreeRecord(f); });
    }
  } remover{fp};
  return IMPTrap([&] {
    RawCloseOverviews(fp);
    SyncAllTiles(fp);
  })
             ? 0
             : -1;
}

// The Socet Set driver: the plug-in's functions bound once by name, the three driver records, the image opened
// through the library with its channels made function or tiled channels, lines and tiles moved by the library,
// creation with its tile option, and closing.
#include "base/gdbfrmts/socet/socet.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/pluginstubs.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/symbols.h"
#include "base/low/vocabulary.h"

namespace {

// The library's entry points: every argument and result an int, pointers
// where said.
struct Library {
  int (*openFile)(const char* name, int mode) = nullptr;
  int (*closeFile)(int image) = nullptr;
  int (*loadBuffer)(int image, int line, int sample, int lines, int samples, int band, void* buffer, int stride,
                    const void* fill) = nullptr;
  int (*dumpBuffer)(int image, int line, int sample, int lines, int samples, int band, void* buffer, int stride,
                    const void* fill) = nullptr;
  int (*queryDimension)(int image, int* lines, int* samples) = nullptr;
  int (*queryBands)(int image) = nullptr;
  int (*queryTileSize)(int image, int* width, int* height) = nullptr;
  int (*loadTiles)(int image, int first, int count, int band, void* buffer) = nullptr;
  int (*dumpTiles)(int image, int first, int count, int band, void* buffer) = nullptr;
  int (*queryType)(int image) = nullptr;
  int (*createFile)(const char* name, int lines, int samples, int bands, int type, int tileWidth, int tileHeight,
                    int bytes) = nullptr;

  // Tested before images are opened or created, so the callbacks can use the pointers without
  // checking each one.
  bool Complete() const {
    return openFile && closeFile && loadBuffer && dumpBuffer && queryDimension && queryBands && queryTileSize &&
           loadTiles && dumpTiles && queryType && createFile;
  }
};

// Shared by all images. BindLibrary fills it during SSIRegister, and the pointers stay bound from
// then on.
Library gLib;

// An image of -1 means that the library has nothing open for this record; tile sizes of 0 mean
// that lines are used instead of tiles.
struct SSIFileInfo {
  SSIFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int image = -1;
  int tileWidth = 0, tileHeight = 0;
};

SSIFileInfo* gFiles = nullptr;

std::string PluginName() {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%d.so", "ssilink", GDB_PLUGIN_RELEASE);
  return name;
}

// A pointer already bound is kept, so a repeated call looks up only what is still absent.
template <class F>
void Bind(const std::string& library, const char* entry, F** slot) {
  if (!*slot) *slot = reinterpret_cast<F*>(IMPGetSymbol(library.c_str(), entry));
}

// True when every function of the library is bound.
bool BindLibrary() {
  const std::string library = PluginName();
  // One entry is tried first to learn whether the library is there at all; if it is absent, the
  // other ten are not looked up.
  if (!gLib.openFile) {
    IMPFatalScope quiet(0);
    Bind(library, "img_openfile", &gLib.openFile);
  }
  if (!gLib.openFile) return false;
  if (!gLib.Complete()) {
    DebugOver(1, "<SSIRegister - Found libimg functions.>\n");
    IMPFatalScope quiet(0);
    Bind(library, "img_closefile", &gLib.closeFile);
    Bind(library, "img_load_buffer", &gLib.loadBuffer);
    Bind(library, "img_dump_buffer", &gLib.dumpBuffer);
    Bind(library, "img_query_dimension", &gLib.queryDimension);
    Bind(library, "img_query_num_bands", &gLib.queryBands);
    Bind(library, "img_query_tile_size", &gLib.queryTileSize);
    Bind(library, "img_load_tiles", &gLib.loadTiles);
    Bind(library, "img_dump_tiles", &gLib.dumpTiles);
    Bind(library, "img_query_image_type", &gLib.queryType);
    Bind(library, "img_createfile", &gLib.createFile);
  }
  return gLib.Complete();
}

// Raises an error for a foreign handle, so the callbacks can use the result unchecked. After
// Promote the wanted record is the head of the list.
SSIFileInfo* Known(FILE* fp) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  return gFiles;
}

// The type numbers 0 and 8 are the same ones VITCreate and HLVCreate pass on, so a created image
// reopens under its own format.
int FormatOfType(int type) {
  return type == 0 ? SOCET_VITEC_FORMAT : type == 8 ? SOCET_HELAVA_FORMAT : SOCET_GENERIC_FORMAT;
}

const unsigned char kFill[2] = {0, 0};

int ReadLine(FILE* fp, intptr_t band, int line, int count, void* buffer) {
  SSIFileInfo* r = Known(fp);
  // The engine counts bands from 1 and the library from 0, hence the subtraction. One line of
  // count samples is read from sample 0.
  return gLib.loadBuffer(r->image, line, 0, 1, count, static_cast<int>(band) - 1, buffer, count, kFill);
}

int WriteLine(FILE* fp, intptr_t band, int line, int count, void* buffer) {
  SSIFileInfo* r = Known(fp);
  return gLib.dumpBuffer(r->image, line, 0, 1, count, static_cast<int>(band) - 1, buffer, count, kFill);
}

int TileIndex(FILE* fp, const SSIFileInfo& r, int column, int row) {
  // Rounded up, so a partly filled last column counts. With 1000 pixels and tiles of 128 there are
  // 8 across, and column 2 of row 3 is tile 2 + 3 * 8 = 26. The width cannot be 0, because tile
  // callbacks are set only for widths above 1.
  const int across = (GDBChanXSize(fp) + r.tileWidth - 1) / r.tileWidth;
  return column + row * across;
}

int ReadTile(FILE* fp, intptr_t band, int column, int row, void* buffer) {
  SSIFileInfo* r = Known(fp);
  gLib.loadTiles(r->image, TileIndex(fp, *r, column, row), 1, static_cast<int>(band) - 1, buffer);
  return 1;
}

int WriteTile(FILE* fp, intptr_t band, int column, int row, void* buffer) {
  SSIFileInfo* r = Known(fp);
  gLib.dumpTiles(r->image, TileIndex(fp, *r, column, row), 1, static_cast<int>(band) - 1, buffer);
  return 1;
}

// Resetting the number makes a second call harmless. It serves both SSIClose and the unwinding of
// a failed open.
void CloseImage(SSIFileInfo* r) {
  if (r->image >= 0 && gLib.closeFile) gLib.closeFile(r->image);
  r->image = -1;
}

FILE* OpenImage(const char* path, const char* mode) {
  if (!gLib.Complete()) IMPError(3, IMP_ERROR, NLSLookup("@UnableOpen_FLN_:Unable to open `%s'.\n"), path);
  // Only "r+" opens for update, in either case of the letter; other modes open read-only.
  const bool update = mode && strcasecmp(mode, "r+") == 0;
  const int image = gLib.openFile(path, update ? 2 : 0);
  if (image < 0) IMPError(3, IMP_ERROR, NLSLookup("@UnableOpen_FLN_:Unable to open `%s'.\n"), path);
  const int format = FormatOfType(gLib.queryType(image));
  // The record can be made only after the library has opened the image, because its format follows
  // from the image type. The image number is stored right away so that a later error closes the
  // image too.
  FpRecordUnwind<SSIFileInfo> pending(&gFiles, path, format, false, CloseImage);
  SSIFileInfo* r = pending.record();
  r->image = image;
  FILE* fp = r->handle;
  if (update) fpSETflag(fp, 2);
  int lines = 0, pixels = 0;
  gLib.queryDimension(image, &lines, &pixels);
  const int bands = gLib.queryBands(image);
  // If the library cannot give a tile size, zeros send the channels down the line-based path
  // below.
  if (gLib.queryTileSize(image, &r->tileWidth, &r->tileHeight) != 0) r->tileWidth = r->tileHeight = 0;
  // The engine takes no header size for a file whose channels are all
  // served by callbacks: 0 stands for none.
  if (RawDefine(fp, pixels, lines, bands, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Tiles are used only if they are wider than 1 and narrower than the image: 128 in a 1000-pixel
  // image gives tiles, 1000 gives lines. The band number b travels as the callbacks' argument.
  for (int b = 1; b <= bands; ++b) {
    if (r->tileWidth > 1 && r->tileWidth < pixels)
      FCNSetTileInfo(fp, b, 1, 1, r->tileWidth, r->tileHeight, ReadTile, WriteTile, b);
    else
      FCNSetChanInfo(fp, b, 1, 1, ReadLine, WriteLine, b);
  }
  // Ends the guard's cleanup duty, so the record stays in gFiles until SSIClose.
  return pending.Keep();
}

FILE* CreateImage(int type, const char* path, int pixels, int lines, int channels, const char* options) {
  // Must match the text returned by OptionDefault.
  int tile = 128;
  if (options && *options) {
    // The form with '=' is tested first because the shorter prefix matches it too, and "=256"
    // would then convert to 0. "TILED=256" and "TILED256" both give 256.
    if (strncasecmp(options, "TILED=", 6) == 0)
      tile = std::atoi(options + 6);
    else if (strncasecmp(options, "TILED", 5) == 0)
      tile = std::atoi(options + 5);
    else
      IMPError(11, IMP_ERROR, NLSLookup("@IllegalFileCreation_OPT_:Illegal file creation option: %s."), options);
  }
  if (!gLib.Complete()) IMPError(3, IMP_ERROR, NLSLookup("@UnableOpen_FLN_:Unable to open `%s'.\n"), path);
  // The library takes lines before samples, the reverse of this function's own parameters. The
  // tile is square.
  const int image = gLib.createFile(path, lines, pixels, channels, type, tile, tile, 1);
  if (image < 0) IMPError(3, IMP_ERROR, NLSLookup("@UnableOpen_FLN_:Unable to open `%s'.\n"), path);
  // The new image is closed and reopened for update, so OpenImage alone sets up records and
  // channels.
  gLib.closeFile(image);
  return OpenImage(path, "r+");
}

StringList OptionKeywords() { return AddStringToList(nullptr, "TILED"); }
StringList OptionValues(const char*) { return nullptr; }
const char* OptionDefault(const char* keyword) {
  return keyword && strcasecmp(keyword, "TILED") == 0 ? "128" : nullptr;
}

// Sets what the three formats share. Test, Open and Create are left to SSIRegister, as they
// differ.
void Fill(GDBInfo_s* info, const char* code, const char* description) {
  info->Close = SSIClose;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->IntChanIO = RawIntChanIO;
  info->Hint = RawHint;
  info->GetTileInfo = RawGetTileInfo;
  info->MetaDataIO = RawMetaDataIOWithPCT;
  info->ProjectionIO = RawProjectionIO;
  info->GetOptionKeywords = OptionKeywords;
  info->GetOptionKeywordValues = OptionValues;
  info->GetOptionKeywordDefault = OptionDefault;
  std::strcpy(info->ShortName, code);
  info->Description = description;
}

}  // namespace

int SSITestOpen(const GDBTestInfo* probe) {
  // An unbound library answers no. Otherwise the library itself judges the file by trying to open
  // it for reading, and no record is made.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !gLib.Complete()) return 0;
  const int image = gLib.openFile(probe->path, 0);
  if (image < 0) return 0;
  gLib.closeFile(image);
  return 1;
}

FILE* SSIOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // A null mode means reading.
  if (!path || !IMPTrapHere([&] { fp = OpenImage(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int SSIClose(FILE* fp) {
  return IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "fp", "");
    SSIFileInfo* r = gFiles;
    // Tiles the engine still holds are written through the library first.
    IMPTrapHere([&] {
      // Writing held tiles calls WriteTile, which needs the record still in gFiles and the image
      // still open, so this precedes the steps below. It has its own trap so that a failure here
      // does not stop the rest of the closing.
      if (RawPromote(fp)) RawClose(fp);
    });
    UnlinkRecord(&gFiles, r);
    CloseImage(r);
    delete r;
    fpDealloc(fp);
  })
             ? 0
             : -1;
}

FILE* HLVCreate(const char* path, int pixels, int lines, int channels, int, const char* options) {
  FILE* fp = nullptr;
  // Type 8 selects the Helava format. The unnamed fifth argument is ignored.
  if (!path || !IMPTrapHere([&] { fp = CreateImage(8, path, pixels, lines, channels, options); })) return nullptr;
  return fp;
}

FILE* VITCreate(const char* path, int pixels, int lines, int channels, int, const char* options) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = CreateImage(0, path, pixels, lines, channels, options); })) return nullptr;
  return fp;
}

void SSIRegister() {
  IMPTrapHere([] {
    // Without the complete library no format is registered; the user gets a warning, not an error.
    if (!BindLibrary()) {
      IMPError(0, IMP_WARNING,
               NLSLookup("@UnableFinSocetSetSuppShared_LIB_:Unable to find Socet Set support shared libraries "
                         "(%s).\n"),
               PluginName().c_str());
      return;
    }
    if (GDBInfo_s* info = GDBRegister(SOCET_GENERIC_FORMAT)) {
      Fill(info, "SSI", "Generic Socet Set Image Format");
      // Only the generic record can test and open. OpenImage then gives the handle the format that
      // fits the image, so the other two records add just their Create function.
      info->Test = SSITestOpen;
      info->Open = SSIOpen;
    }
    if (GDBInfo_s* info = GDBRegister(SOCET_HELAVA_FORMAT)) {
      Fill(info, "HLV", "Helava Scanner (.d)");
      info->Create = HLVCreate;
    }
    if (GDBInfo_s* info = GDBRegister(SOCET_VITEC_FORMAT)) {
      Fill(info, "VIT", "VITec");
      info->Create = VITCreate;
    }
  });
}

// The binary grid driver: GDAL's grid reader behind a tiled channel, the channel type and no-data value from the
// grid's statistics, the georeferencing from its bounds and "prj.adf", overviews from an ".aux" side file, the
// value-attribute join metadata, and GDAL's error reports mapped onto ours.
#include "base/gdbfrmts/abg/abg.h"

#include <gdal.h>
#include <gdal_frmts.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/abg/abgcommon.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/arcinfoprj.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// GDAL's no-data value of float grids, as the grid reader delivers it.
constexpr double kFloatNoData = -3.4028234663852886e+38;

// Presents a binary grid as a one-channel raster file. Opening finds the grid directory, opens it
// with GDAL and fills one of these records: value range first, then channel type and no-data
// value, then the raw channel definition, georeferencing and overviews. Afterwards the raw engine
// serves size and pixel requests and calls back for each block, which is read from GDAL and
// converted to the channel type. The records form a list headed by gFiles, and closing a file
// releases its GDAL dataset and side file.
struct ABGFileInfo {
  ABGFileInfo* next = nullptr;
  FILE* handle = nullptr;
  GDALDatasetH grid = nullptr;
  // The grid's directory without a trailing separator; side file paths are built by appending to
  // it.
  std::string cover;
  bool floating = false;
  int blockWidth = 0, blockHeight = 0;
  int pixels = 0, lines = 0;
  double minimum = 0, maximum = 0;
  int chanType = GDB_CHAN_32R;
  // Scratch space for one block of an integer grid, overwritten by each tile read of the file.
  std::vector<int32_t> block;
  ProjInfo_t projection{};
  FILE* aux = nullptr;
  // The no-data value in the channel's own range. It stays 0 for floating grids, which use
  // kFloatNoData instead.
  int noData = 0;
};

ABGFileInfo* gFiles = nullptr;
// Set while a stack asks a member for its metadata: the join reference is
// then built without the member's own name.
bool gThroughStack = false;

ABGFileInfo* Known(FILE* fp, const char* name) {
  // The return below relies on Promote having moved the handle's record to the head of the list,
  // and on the error unwinding when there is no such record.
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, name, "");
  return gFiles;
}

void ABGErrorHandler(CPLErr kind, CPLErrorNum number, const char* text) {
  switch (kind) {
    case CE_None:
      Debug("CPL none: %d %s\n", number, text);
      return;
    case CE_Debug:
      Debug("CPL debug: %d %s\n", number, text);
      return;
    case CE_Warning:
      IMPError(-1, IMP_WARNING, NLSLookup("@_NUM_Err_EXP_:%d: %s\n"), number, text);
      return;
    // Failures are passed on as warnings only, so the calling code has to test GDAL's results
    // itself, as OpenGrid and ABGReadTile do.
    case CE_Failure:
      IMPError(-1, IMP_WARNING, NLSLookup("@Failure_NUM_EXP_:Failure %d: %s\n"), number, text);
      return;
    case CE_Fatal:
      if (number == CPLE_AssertionFailed) {
        Debug("CPL Assertion Failed: %d %s\n", number, text);
        return;
      }
      // GDAL ends the process when a fatal report's handler returns.
      IMPError(-1, IMP_ERROR, NLSLookup("@_NUM_Err_EXP_:%d: %s\n"), number, text);
      return;
  }
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Serves both a normal close and an open that fails midway, so either handle may still be null.
void Release(ABGFileInfo* r) {
  if (r->aux) {
    FILE* aux = r->aux;
    // Cleared before the close, so the record never holds a handle that is already closed.
    r->aux = nullptr;
    GDBClose(aux);
  }
  if (r->grid) GDALClose(r->grid);
  r->grid = nullptr;
}

// Channel type and no-data value from the grid's value range; conversions
// truncate towards zero.
void ChooseType(ABGFileInfo& r) {
  const double low = r.minimum, high = r.maximum;
  // The ranges are tried from narrowest to widest, and each leaves room for a no-data value that
  // no cell uses.
  if (r.floating) {
    r.chanType = GDB_CHAN_32R;
  } else if (low >= 0 && high <= 254) {
    r.chanType = GDB_CHAN_8U;
    // The limit of 254 keeps 255 free.
    r.noData = 255;
  } else if (low >= 0 && high <= 65534) {
    r.chanType = GDB_CHAN_16U;
    // One above the highest value: a grid of 0 to 1000 gets 1001, and the limit of 65534 gives at
    // most 65535.
    r.noData = static_cast<int>(high) + 1;
  } else if (low >= -32767 && high <= 32767) {
    r.chanType = GDB_CHAN_16S;
    // One below the lowest value: a grid of -5 to 300 gets -6, and the limit of -32767 gives at
    // least -32768.
    r.noData = static_cast<int>(low) - 1;
  } else {
    r.chanType = GDB_CHAN_32R;
    // A grid of -40000 to 10 gets -40010.
    r.noData = static_cast<int>(low - 10);
  }
}

void Georeference(ABGFileInfo& r) {
  double t[6] = {0, 1, 0, 0, 0, -1};
  GDALGetGeoTransform(r.grid, t);
  // The sixth term is negative for a north-up grid, so the cell height comes out positive and is
  // negated again when stored.
  const double cellWidth = t[1], cellHeight = -t[5];
  const double left = t[0], top = t[3];
  const double bottom = top - r.lines * cellHeight;
  InitProjInfo(&r.projection, 0);
  // A lower left corner at (-0.5, -0.5) marks a grid without map coordinates. With 100 lines of
  // cell height 1 and a top of 99.5, the bottom is 99.5 - 100 = -0.5.
  if (std::fabs(left + 0.5) < 0.0001 && std::fabs(bottom + 0.5) < 0.0001)
    Geosys2ProjInfo(&r.projection, "PIXEL", 0, 0, 1, 1);
  else
    Geosys2ProjInfo(&r.projection, "METER", left, top, cellWidth, -cellHeight);
  const std::string prj = r.cover + "/prj.adf";
  if (!Exists(prj)) return;
  HeapList lines(TextFileToStringList(prj.c_str()));
  ReadArcInfoProjectionFile(lines.get(), &r.projection);
  // The corner and cell size are set again from the grid, whatever the projection reader left in
  // them.
  r.projection.ul_x = left;
  r.projection.ul_y = top;
  r.projection.pixel_x = cellWidth;
  r.projection.pixel_y = -cellHeight;
}

void AttachOverviews(ABGFileInfo& r) {
  // The side file lies beside the directory, not in it: the grid /data/dem has /data/dem.aux.
  const std::string side = r.cover + ".aux";
  if (!Exists(side)) return;
  FILE* aux = nullptr;
  {
    IMPFatalScope quiet(0);
    aux = GDBOpen(side.c_str(), "r");
  }
  if (!aux) return;
  if (fp2type(aux) != 58) {
    // Closed here because Release only knows a side file that was stored in the record.
    GDBClose(aux);
    return;
  }
  r.aux = aux;
  int count = 0;
  GDBOverview* overviews = GDBGetOverviews(aux, &count);
  for (int i = 0; i < count; ++i)
    if (overviews[i].baseChannel == 1)
      RawSetChanOverview(r.handle, 1, overviews[i].file, overviews[i].channel, overviews[i].valid, overviews[i].built);
  std::free(overviews);
}

FILE* OpenGrid(const char* path, const char* mode) {
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  HeapText directory(ABGDataSetName(path));
  const char* drivers[] = {"AIG", nullptr};
  // Only the grid reader: the rest of GDAL's drivers stay unloaded.
  if (!GDALGetDriverByName("AIG")) GDALRegister_AIGrid();
  GDALDatasetH grid = GDALOpenEx(directory.get(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!grid || GDALGetRasterCount(grid) < 1) {
    // No record owns the dataset yet, so it must be closed before the error unwinds.
    if (grid) GDALClose(grid);
    IMPErrChar(19, IMP_ERROR, "filename", path);
  }
  // From here an error in a later step releases the record and what it holds, until Keep hands the
  // file over.
  FpRecordUnwind<ABGFileInfo> pending(&gFiles, directory.get(), ABG_FORMAT, true, Release);
  ABGFileInfo* r = pending.record();
  r->grid = grid;
  r->cover = directory.get();
  FILE* fp = r->handle;
  fpSETflag(fp, FPF_SHARE | FPF_GDB);
  GDALRasterBandH band = GDALGetRasterBand(grid, 1);
  r->floating = GDALGetRasterDataType(band) == GDT_Float32 || GDALGetRasterDataType(band) == GDT_Float64;
  GDALGetBlockSize(band, &r->blockWidth, &r->blockHeight);
  r->pixels = GDALGetRasterXSize(grid);
  r->lines = GDALGetRasterYSize(grid);
  int known = 0, knownHigh = 0;
  r->minimum = GDALGetRasterMinimum(band, &known);
  r->maximum = GDALGetRasterMaximum(band, &knownHigh);
  if (!known || !knownHigh) {
    double range[2] = {0, 0};
    // When either statistic is missing, both are computed. FALSE asks for an exact range, which
    // reads the whole band; an approximate one could miss values and lead to too narrow a channel
    // type.
    GDALComputeRasterMinMax(band, FALSE, range);
    r->minimum = range[0];
    r->maximum = range[1];
  }
  // Must run before the raw definition and the tile set-up, which both take the channel type.
  ChooseType(*r);
  r->block.assign(static_cast<size_t>(r->blockWidth) * static_cast<size_t>(r->blockHeight), 0);
  if (RawDefine(fp, r->pixels, r->lines, 1, r->chanType, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  FCNSetTileInfo(fp, 1, r->chanType, 1, r->blockWidth, r->blockHeight, ABGReadTile, nullptr, 0);
  Georeference(*r);
  AttachOverviews(*r);
  return pending.Keep();
}

// GDAL's no-data value need not fit the channel type, so it is replaced before the cast: in an
// 8-bit channel such cells become 255. Other values fit because the type was chosen from the
// grid's range.
template <class T>
void StoreBlock(const ABGFileInfo& r, double gdalNoData, bool hasNoData, void* buffer) {
  T* out = static_cast<T*>(buffer);
  for (size_t i = 0; i < r.block.size(); ++i) {
    const int32_t v = r.block[i];
    out[i] = static_cast<T>(hasNoData && v == gdalNoData ? r.noData : v);
  }
}

StringList GridMetaData(ABGFileInfo& r, int mode, int layerType, int channel, StringList list) {
  if (mode == 1) return RawMetaDataIO(r.handle, 1, layerType, channel, list);
  if (mode != 0 || layerType != 2 || channel != 1) return nullptr;
  StringList out = RawMetaDataIO(r.handle, 0, layerType, channel, nullptr);
  char text[64];
  // The text has to match the pixels as stored. For an integer grid in a float channel the value
  // therefore passes through float first: -16777217 is written as -16777216.
  if (r.floating)
    std::snprintf(text, sizeof text, "%f", kFloatNoData);
  else if (r.chanType == GDB_CHAN_32R)
    std::snprintf(text, sizeof text, "%f", static_cast<double>(static_cast<float>(r.noData)));
  else
    std::snprintf(text, sizeof text, "%d", r.noData);
  out = SetAuxEntry(out, "NO_DATA_VALUE", text);
  const std::string vat = r.cover + "/vat.adf";
  if (Exists(vat)) {
    HeapText ref(GDBBuildREF(1, gThroughStack ? nullptr : fp2filename(r.handle), vat.c_str(), 116, 1));
    if (ref) out = SetAuxEntry(out, "JOIN1_Layer", ref.get());
    out = SetAuxEntry(out, "Join1_ForeignKey", "Value");
    out = SetAuxEntry(out, "Join1_Status", "activated");
  }
  return out;
}

int ABGClose(FILE* fp) { return CloseOwnRecord(&gFiles, fp, Release); }

StringList ABGMetaDataIO(FILE* fp, int mode, int layerType, int channel, StringList list) {
  StringList out = nullptr;
  IMPTrapHere([&] { out = GridMetaData(*Known(fp, "fp"), mode, layerType, channel, list); });
  return out;
}

}  // namespace

// The setting stays until the next call, so a caller that turns it on has to turn it off again.
void ABGSetThroughStack(bool on) { gThroughStack = on; }

int ABGTestOpen(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  std::string directory;
  if (probe->kind == GDB_PROBE_FILE) {
    const char* base = IMPExtractFilenameRef(probe->path, 0);
    const char* dot = std::strrchr(base, '.');
    const std::string stem = dot ? std::string(base, static_cast<size_t>(dot - base)) : base;
    // The attribute table lies in the same folder as the grid's files and would otherwise pass the
    // checks below.
    if (strcasecmp(stem.c_str(), "vat") == 0) return 0;
  } else if (probe->kind != GDB_PROBE_DIRECTORY) {
    return 0;
  }
  HeapText name(ABGDataSetName(probe->path));
  directory = name.get();
  for (const char* file : {"hdr.adf", "w001001.adf", "w001001x.adf"})
    if (!Exists(directory + "/" + file)) return 0;
  return 1;
}

FILE* ABGOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenGrid(path, mode); })) return nullptr;
  return fp;
}

int ABGReadTile(FILE* fp, intptr_t, int column, int row, void* buffer) {
  ABGFileInfo* r = Known(fp, "fp");
  // The block's first cell. A block that starts beyond the grid is refused.
  const int x = column * r->blockWidth, y = row * r->blockHeight;
  if (x >= r->pixels || y >= r->lines) return 0;
  // Blocks at the right and bottom edges are clipped: with blocks 256 wide and 600 pixels, column
  // 2 starts at 512 and reads 88.
  const int width = std::min(r->blockWidth, r->pixels - x), height = std::min(r->blockHeight, r->lines - y);
  GDALRasterBandH band = GDALGetRasterBand(r->grid, 1);
  int hasNoData = 0;
  const double gdalNoData = GDALGetRasterNoDataValue(band, &hasNoData);
  // Lines stay a full block apart in the buffer even when the read is clipped; a width of 256
  // gives 1024 bytes.
  const GSpacing lineSpace = GSpacing{r->blockWidth} * 4;
  if (r->floating) {
    float* out = static_cast<float*>(buffer);
    // Filled first, so that cells beyond the grid's edge hold no data after a clipped read.
    std::fill(out, out + r->block.size(), static_cast<float>(kFloatNoData));
    return GDALRasterIOEx(band, GF_Read, x, y, width, height, out, width, height, GDT_Float32, 4, lineSpace, nullptr) ==
                   CE_None
               ? 1
               : 0;
  }
  // The padding takes GDAL's no-data value so that StoreBlock translates it along with the real
  // cells. Without one it takes the channel's value, which StoreBlock passes through.
  std::fill(r->block.begin(), r->block.end(), static_cast<int32_t>(hasNoData ? gdalNoData : r->noData));
  if (GDALRasterIOEx(band, GF_Read, x, y, width, height, r->block.data(), width, height, GDT_Int32, 4, lineSpace,
                     nullptr) != CE_None)
    return 0;
  switch (r->chanType) {
    case GDB_CHAN_8U:
      StoreBlock<uint8_t>(*r, gdalNoData, hasNoData, buffer);
      break;
    case GDB_CHAN_16S:
      StoreBlock<int16_t>(*r, gdalNoData, hasNoData, buffer);
      break;
    case GDB_CHAN_16U:
      StoreBlock<uint16_t>(*r, gdalNoData, hasNoData, buffer);
      break;
    default:
      StoreBlock<float>(*r, gdalNoData, hasNoData, buffer);
      break;
  }
  return 1;
}

int ABGProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  // Stays 0 when an error is trapped.
  int kind = 0;
  IMPTrapHere([&] {
    ABGFileInfo* r = Known(fp, "fp");
    if (mode != 0) IMPErrInt(43, IMP_ERROR, "func", mode, -1);
    *projection = r->projection;
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

char* ABGDataSetName(const char* path) {
  std::string directory = path ? path : "";
  struct stat st {};
  // A path that cannot be examined counts as a file, so its last part is dropped:
  // /data/dem/hdr.adf gives /data/dem, and a bare hdr.adf gives ".".
  if (!(stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    const size_t slash = directory.find_last_of("/\\");
    directory = slash == std::string::npos ? "." : directory.substr(0, slash);
  }
  while (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\')) directory.pop_back();
  return _HString(directory.c_str());
}

void ABGRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ABG_FORMAT);
    if (!info) return;
    info->Description = "Arc/Info Grid (Binary)";
    std::strcpy(info->ShortName, "ABG");
    std::strcpy(info->Extension, "adf");
    // This replaces GDAL's global handler, so reports from other uses of GDAL in the process can
    // arrive there too.
    CPLSetErrorHandler(ABGErrorHandler);
    // The raw engine's functions can serve these files because OpenGrid defines a raw channel
    // whose blocks come from ABGReadTile.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->GetTileInfo = RawGetTileInfo;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->Test = ABGTestOpen;
    info->Open = ABGOpen;
    info->Close = ABGClose;
    info->DataSetName = ABGDataSetName;
    info->ProjectionIO = ABGProjectionIO;
    info->MetaDataIO = ABGMetaDataIO;
  });
}

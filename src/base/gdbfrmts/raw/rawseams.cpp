#include "base/gdbfrmts/raw/rawseams.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/fptable.h"
#include "base/gdb/gdbinfo.h"
#include "base/gdb/gdblayer.h"
#include "base/gdb/gdbseams.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"

namespace {

GDBInfo_s* Driver(FILE* fp, int badHandle, const char* operation) {
  GDBInfo_s* info = GDBHandleInfo(fp, badHandle);
  if (!info) IMPErrChar(338, IMP_ERROR, operation, fp2filename(fp));
  return info;
}

// ---- creation ----

FILE* StandInCreate(int format, const char* name, int pixels, int lines, int channels, int dataType,
                    const char* options) {
  GDBInfo_s* info = format >= 0 && format < GDB_MAX_FORMATS ? GDBGetFormatInfo(format) : nullptr;
  if (!info || !info->Create)
    IMPError(338, IMP_FATAL, NLSLookup("@GDBCreateFileType_NUM_:GDBCreate:file_type: %d"), format);
  if (pixels < 1) IMPError(162, IMP_FATAL, NLSLookup("@GDBCreatePixel_NUM_:GDBCreate:pixels: %d"), pixels);
  if (lines < 1) IMPError(163, IMP_FATAL, NLSLookup("@GDBCreateLines_NUM_:GDBCreate:lines: %d"), lines);
  if (channels < 0) IMPError(49, IMP_FATAL, NLSLookup("@GDBCreateBands_NUM_:GDBCreate:bands: %d"), channels);
  if (dataType < 1 || dataType > 4)
    IMPError(22, IMP_FATAL, NLSLookup("@GDBCreateDataType_NUM_:GDBCreate:data_type: %d"), dataType);
  FILE* fp = info->Create(name, pixels, lines, channels, dataType, options);
  if (!fp || !fpValidate(fp))
    IMPError(46, IMP_FATAL,
             NLSLookup("@GDBCreate_FLN_NotValidPointer:GDBCreate(%s) did not return a valid file pointer\n"), name);
  fpSETflag(fp, FPF_GDB | FPF_SHARE);
  const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
  if (hooks.BuildFileObject) hooks.BuildFileObject(fp);
  return fp;
}

// ---- sizes and types ----

int StandInSizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  GDBInfo_s* info = GDBHandleInfo(fp, 12);
  int p = 512, l = 512, c = 0;
  if (info && info->SizeInfo) {
    info->SizeInfo(fp, &p, &l, &c);
  } else if (info && info->XSize && info->YSize && info->ChanNum) {
    p = info->XSize(fp);
    l = info->YSize(fp);
    c = info->ChanNum(fp);
  }
  if (pixels) *pixels = p;
  if (lines) *lines = l;
  if (channels) *channels = c;
  return 0;
}

int StandInChanType(FILE* fp, int channel) {
  GDBInfo_s* info = GDBHandleInfo(fp, 11);
  int channels = 0;
  StandInSizeInfo(fp, nullptr, nullptr, &channels);
  if (channel < 1 || channel > channels)
    IMPError(21, IMP_ERROR,
             NLSLookup("@GDBChanType_CHAN_DoesntExistIn_FLN_:GDBChanType(): Channel %d doesn't exist on `%s'."),
             channel, fp2filename(fp));
  return info && info->ChanType ? info->ChanType(fp, channel) : 1;
}

// ---- window transfers ----

int StandInByteChanIO(FILE* fp, int func, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int n,
                      const int* list) {
  GDBInfo_s* info = Driver(fp, 11, "GDBByteChanIO");
  if (!info->ByteChanIO) IMPErrChar(338, IMP_ERROR, "GDBByteChanIO", fp2filename(fp));
  return info->ByteChanIO(fp, func, x, y, w, h, buffer, bw, bh, n, list);
}

int StandInIntChanIO(FILE* fp, int func, int x, int y, int w, int h, int32_t* buffer, int bw, int bh, int n,
                     const int* list) {
  GDBInfo_s* info = Driver(fp, 11, "GDBIntChanIO");
  if (!info->IntChanIO) IMPErrChar(338, IMP_ERROR, "GDBIntChanIO", fp2filename(fp));
  return info->IntChanIO(fp, func, x, y, w, h, buffer, bw, bh, n, list);
}

int StandInRealChanIO(FILE* fp, int func, int x, int y, int w, int h, float* buffer, int bw, int bh, int n,
                      const int* list) {
  GDBInfo_s* info = Driver(fp, 11, "GDBRealChanIO");
  if (!info->RealChanIO) IMPErrChar(338, IMP_ERROR, "GDBRealChanIO", fp2filename(fp));
  return info->RealChanIO(fp, func, x, y, w, h, buffer, bw, bh, n, list);
}

void StandInByteChanIOLow(FILE* fp, int func, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh, int n,
                          const int* list) {
  StandInByteChanIO(fp, func, x, y, w, h, buffer, bw, bh, n, list);
}

void StandInRealChanIOLow(FILE* fp, int func, int x, int y, int w, int h, float* buffer, int bw, int bh, int n,
                          const int* list) {
  StandInRealChanIO(fp, func, x, y, w, h, buffer, bw, bh, n, list);
}

// ---- reduced reads ----

// The inclusive range of window rows (or columns) that output cell i
// (from 1) of `cells` covers, following the previous cell's last one.
void CellRange(int i, int cells, int size, int* previousLast, int* first, int* last) {
  double ratio = static_cast<double>(size) / cells;
  int f = i == 1 ? 0 : (cells >= size ? *previousLast : *previousLast + 1);
  int l = i == cells ? size - 1 : static_cast<int>(i * ratio - 1);
  if (f > size - 1) f = size - 1;
  if (l < f) l = f;
  if (l > size - 1) l = size - 1;
  *first = f;
  *last = l;
  *previousLast = l;
}

template <class Reduce>
void ReducedRead(FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel, Reduce reduce) {
  if (bw >= w && bh >= h) {
    StandInRealChanIO(fp, 0, x, y, w, h, buffer, bw, bh, 1, &channel);
    return;
  }
  std::vector<float> band;
  std::vector<float> cell;
  int previousRow = -1;
  for (int i = 1; i <= bh; ++i) {
    int r0, r1;
    CellRange(i, bh, h, &previousRow, &r0, &r1);
    int rows = r1 - r0 + 1;
    band.resize(static_cast<size_t>(rows) * static_cast<size_t>(w));
    StandInRealChanIO(fp, 0, x, y + r0, w, rows, band.data(), w, rows, 1, &channel);
    int previousColumn = -1;
    for (int k = 1; k <= bw; ++k) {
      int c0, c1;
      CellRange(k, bw, w, &previousColumn, &c0, &c1);
      cell.clear();
      for (int c = c0; c <= c1; ++c)
        for (int r = 0; r < rows; ++r) cell.push_back(band[static_cast<size_t>(r) * w + c]);
      buffer[static_cast<size_t>(i - 1) * bw + (k - 1)] = reduce(cell);
    }
  }
}

float Mean(const std::vector<float>& values) {
  double sum = 0;
  for (float v : values) sum += v;
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

// The most frequent value; of equally frequent ones the first met. A NaN
// counts for the first distinct value.
float Mode(const std::vector<float>& values) {
  std::vector<float> distinct;
  std::vector<int> counts;
  for (float v : values) {
    size_t d = 0;
    while (d < distinct.size() && !(distinct[d] == v) && !(v != v)) ++d;
    if (d == distinct.size()) {
      distinct.push_back(v);
      counts.push_back(0);
    }
    ++counts[d];
  }
  size_t best = 0;
  for (size_t d = 1; d < distinct.size(); ++d)
    if (counts[d] > counts[best]) best = d;
  return distinct.empty() ? 0.0f : distinct[best];
}

void StandInAvgRead(FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel) {
  ReducedRead(fp, x, y, w, h, buffer, bw, bh, channel, Mean);
}

void StandInModeRead(FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel) {
  ReducedRead(fp, x, y, w, h, buffer, bw, bh, channel, Mode);
}

// ---- memory mapping ----

int StandInMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelOffset, int64_t* lineOffset,
                       int* byteSwapped) {
  GDBInfo_s* info = Driver(fp, 11, "GDBMemChanInfo");
  int pixels = 0, lines = 0, channels = 0;
  StandInSizeInfo(fp, &pixels, &lines, &channels);
  if (channel < 1 || channel > channels) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  if (info->MemChanInfo) return info->MemChanInfo(fp, channel, address, pixelOffset, lineOffset, byteSwapped);
  int64_t mapped = 0;
  char* base = fpTestFlag(fp, FPF_DKIO) ? static_cast<char*>(DKMMapInfo(fp, &mapped)) : nullptr;
  if (!base || !info->GetChanInfo) return 0;
  std::vector<char> name(4096);
  int64_t start = -1, ps = 0, ls = 0;
  int swapped = 0;
  if (!info->GetChanInfo(fp, channel, name.data(), static_cast<int>(name.size()), &start, &ps, &ls, &swapped)) return 0;
  if (start < 0 || !IMPFilenameCompare(name.data(), fp2filename(fp))) return 0;
  static const int kSampleSize[] = {0, 1, 2, 2, 4, 4};
  int type = info->ChanType ? info->ChanType(fp, channel) : 1;
  int64_t size = type >= 0 && type <= 5 ? kSampleSize[type] : 4;
  // The lowest and the highest byte the channel touches must both lie in
  // the view, whichever way its lines and samples run.
  int64_t xs = ps * (pixels - 1), ys = ls * (lines - 1);
  int64_t low = start + (xs < 0 ? xs : 0) + (ys < 0 ? ys : 0);
  int64_t high = start + (xs > 0 ? xs : 0) + (ys > 0 ? ys : 0) + size;
  if (low < 0 || high > mapped) return 0;
  if (address) *address = base + start;
  if (pixelOffset) *pixelOffset = ps;
  if (lineOffset) *lineOffset = ls;
  if (byteSwapped) *byteSwapped = swapped;
  return 1;
}

// ---- the window buffer ----

const int64_t kWindowStart = 524288;
const int64_t kWindowLimit = int64_t{1} << 30;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
std::unique_ptr<uint8_t, FreeDeleter> gWindow;
int64_t gWindowSize = 0;

uint8_t* StandInWindowBuffer(int64_t minimum, int64_t* size) {
  int64_t wanted = minimum < kWindowStart ? kWindowStart : (minimum + 511) / 512 * 512;
  if (wanted > gWindowSize) {
    if (wanted > kWindowLimit) return nullptr;
    void* grown = std::realloc(gWindow.get(), static_cast<size_t>(wanted));
    if (!grown) return nullptr;
    gWindow.release();
    gWindow.reset(static_cast<uint8_t*>(grown));
    gWindowSize = wanted;
  }
  if (size) *size = gWindowSize;
  return gWindow.get();
}

// ---- vector layers ----

int StandInCalcExtents(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum) {
  if (!layer) return 0;
  if (minimum) *minimum = layer->sExtentMin;
  if (maximum) *maximum = layer->sExtentMax;
  return 1;
}

const RawServices kStandIns = {
    StandInCreate,      StandInSizeInfo,      StandInChanType,      StandInByteChanIO,  StandInIntChanIO,
    StandInRealChanIO,  StandInByteChanIOLow, StandInRealChanIOLow, StandInAvgRead,     StandInModeRead,
    StandInMemChanInfo, StandInWindowBuffer,  StandInCalcExtents,
};

RawServices gServices = kStandIns;

template <class T>
void Take(T& slot, T given) {
  if (given) slot = given;
}

}  // namespace

void RawSetServices(const RawServices* s) {
  if (!s) {
    gServices = kStandIns;
    return;
  }
  Take(gServices.Create, s->Create);
  Take(gServices.SizeInfo, s->SizeInfo);
  Take(gServices.ChanType, s->ChanType);
  Take(gServices.ByteChanIO, s->ByteChanIO);
  Take(gServices.IntChanIO, s->IntChanIO);
  Take(gServices.RealChanIO, s->RealChanIO);
  Take(gServices.ByteChanIOLow, s->ByteChanIOLow);
  Take(gServices.RealChanIOLow, s->RealChanIOLow);
  Take(gServices.AvgRead, s->AvgRead);
  Take(gServices.ModeRead, s->ModeRead);
  Take(gServices.MemChanInfo, s->MemChanInfo);
  Take(gServices.WindowBuffer, s->WindowBuffer);
  Take(gServices.CalcExtents, s->CalcExtents);
}

const RawServices& RawGetServices() { return gServices; }

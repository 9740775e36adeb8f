// The data provider of hyperspectral data sets: explicit bands are read in
// strips through explicit-sample windows and thinned; a data set whose
// bands are all vector-quantised keeps its code book and index map and is
// decoded sub-cube by sub-cube.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chancheck.h"
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "cubekit/gldata.h"
#include "spekra/hydatset.h"
#include "spekra/hylt.h"
#include "spekra/hywinex.h"
#include "spekra/hywinim.h"
#include "wux/monitor.h"

// Loads a hyperspectral data set in one of two forms. OpenDataset checks the window and notes
// whether all bands are vector-quantised; LoadData then selects the bands and goes to LoadCoded or
// LoadExplicit. The coded form keeps a code book and an index map, from which CodedSample decodes
// single samples on demand; the explicit form fills a thinned cube strip by strip. Both leave the
// number of selected bands in count. A failed stage releases what it holds and marks the object
// for destruction, and CreateInstance then returns null.
GLHYDataSrc* GLHYDataSrc::CreateInstance(WUXParent* parent, const char* fileName, const int* window, int, const int*,
                                         const float* wavelengths, int selectByQuality, int xInterval, int yInterval) {
  auto* source = new GLHYDataSrc(parent, fileName, window, wavelengths, selectByQuality, xInterval, yInterval);
  if (source->IsDataSetOpened() && source->IsDataSetLoaded() && !source->IsScheduledForDestruction()) return source;
  delete source;
  return nullptr;
}

// The three HY structures are initialised before anything can fail, since the destructor passes
// them to their free functions whatever happened in between.
GLHYDataSrc::GLHYDataSrc(WUXParent* parent, const char* name, const int* win, const float* wavelengths, int byQuality,
                         int xi, int yi)
    : GLDataProvider(parent), codeBook(new HYCbk), indexMap(new HYWinIM), explicitWindow(new HYWinEx) {
  HYInitCbk(codeBook);
  HYInitWinIM(indexMap);
  HYInitWinEx(explicitWindow);
  fileName = strdup(name ? name : "");
  xInterval = xi;
  yInterval = yi;
  if (win) std::memcpy(window, win, sizeof window);
  // Two floats are read, the ends of the interval. Without them LoadData passes null to the band
  // selection.
  if (wavelengths) {
    wavelengthInterval[0] = wavelengths[0];
    wavelengthInterval[1] = wavelengths[1];
    haveWavelengths = 1;
  }
  selectByQuality = byQuality;
  if (OpenDataset()) LoadData();
  EndConstruction("GLHYDataSrc");
}

// FreeLoad goes first: it releases what the HY structures hold, and only then are the data set
// closed and the structures themselves deleted.
GLHYDataSrc::~GLHYDataSrc() {
  FreeLoad();
  if (dataSet) IMPTrapCallHere([&] { HYClose(dataSet); });
  std::free(channels);
  delete codeBook;
  delete indexMap;
  delete explicitWindow;
}

// Runs after a failed load and again from the destructor, so the plain pointers are nulled once
// freed.
void GLHYDataSrc::FreeLoad() {
  IMPTrapCallHere([&] {
    HYFreeWinEx(explicitWindow);
    HYFreeCbk(codeBook);
    HYFreeWinIM(indexMap);
  });
  // Kept outside the trap, so that these are freed even if one of the HY calls above ends the
  // block early.
  std::free(cube);
  cube = nullptr;
  std::free(selected);
  selected = nullptr;
}

int GLHYDataSrc::OpenDataset() {
  int ok = 0;
  IMPTrapCallHere([&] {
    dataSet = HYOpen(fileName, "r");
    if (!dataSet) return;
    CheckWin(dataSet->GDBFile, "DBIW", window);
    if (!SetReducedSizes()) return;
    bandCount = dataSet->Sensor.nNumBands;
    if (bandCount <= 0) return;
    channels = static_cast<int*>(std::malloc(sizeof(int) * size_t(bandCount)));
    if (!channels) return;
    // The numbered list, starting at 1, is what HYSelectBands later chooses from.
    for (int i = 0; i < bandCount; ++i) channels[i] = i + 1;
    if (!dataSet->pBandRefs) {
      Debug("pBandRef is NULL - channel data is missing\n");
      return;
    }
    std::vector<int> types(static_cast<size_t>(bandCount));
    // One explicit band is enough to clear this: with 199 quantised bands out of 200 the whole set
    // still takes the explicit path.
    allQuantised = 1;
    for (int i = 0; i < bandCount; ++i) {
      types[static_cast<size_t>(i)] = dataSet->pBandRefs[i].eChanType;
      if (dataSet->pBandRefs[i].bExplicit) allQuantised = 0;
    }
    ok = SetTypeFromChannels(types.data(), bandCount);
  });
  if (ok) {
    opened = 1;
    return 1;
  }
  Debug("Early return in GLHYDataSrc::OpenDataset\n");
  Warn("@CViewer-OpenFailed:Unable to open the selected dataset");
  std::free(channels);
  channels = nullptr;
  // Closed under a trap of its own, then nulled so that the destructor does not close it a second
  // time.
  if (dataSet) IMPTrapCallHere([&] { HYClose(dataSet); });
  dataSet = nullptr;
  opened = 0;
  scheduledForDestruction = 1;
  return 0;
}

// The whole load runs inside one trap; ok becomes 1 only when a loader returns success, so a
// trapped error falls through to the cleanup.
int GLHYDataSrc::LoadData() {
  WUXMonitor* monitor = NewMonitor("LoadMonitorM", "@CViewer-LoadingData:Loading data ...");
  int cancelled = 0;
  int ok = 0;
  IMPTrapCallHere([&] {
    if (!reducedX || !reducedY) {
      Debug("GLHYDataSrc: Sampling size is larger than the size of the dataset window.\n");
      return;
    }
    int n = 0;
    if (HYSelectBands(dataSet, haveWavelengths ? wavelengthInterval : nullptr, selectByQuality, bandCount, channels, &n,
                      &selected) != 0) {
      Debug("GLHYDataSrc::HYSelectBands () failed.\n");
      return;
    }
    if (n == 0) {
      Debug("GLHYDataSrc: No input bands were selected for the given parameters.\n");
      return;
    }
    // From here on count means the selected bands, not bandCount; the loaders size their buffers
    // and band maps by it.
    count = static_cast<uint32_t>(n);
    // Only the explicit path reports progress and can be cancelled, so a failed coded load always
    // gives the general warning.
    ok = allQuantised ? LoadCoded() : LoadExplicit(monitor, &cancelled);
  });
  if (ok) Progress(monitor, 1.0);
  if (monitor) monitor->DestroyNow();
  if (ok) {
    loaded = 1;
    return 1;
  }
  Debug("Early return in GLHYDataSrc::LoadData\n");
  Warn(cancelled ? "@CViewer-UserCanceled:Process canceled by user"
                 : "@CViewer-LoadFailed:Unable to load the selected dataset");
  FreeLoad();
  loaded = 0;
  scheduledForDestruction = 1;
  return 0;
}

// Each pixel is stored as an index into a table of code vectors, and each vector holds one value
// per selected band. For both structures the sizes are set first, then the memory is allocated,
// then the data is read.
int GLHYDataSrc::LoadCoded() {
  codeBook->nRadTransLev = 0;
  codeBook->nNumBands = static_cast<int32_t>(count);
  codeBook->nNumVects = dataSet->VQubeInfo.nCodeVectors;
  if (HYAllocCbk(codeBook) != 0) {
    Debug("GLHYDataSrc: HYAllocCbk() failed.\n");
    return 0;
  }
  // The band map exists only after HYAllocCbk, and must be filled before HYReadCbk uses it to know
  // which bands to read.
  for (uint32_t b = 0; b < count; ++b) codeBook->panBandMap[b] = selected[b];
  if (HYReadCbk(dataSet, codeBook) != 0) {
    Debug("GLHYDataSrc: HYReadCbk() failed.\n");
    return 0;
  }
  indexMap->nXOff = window[0];
  indexMap->nYOff = window[1];
  indexMap->nXSize = window[2];
  indexMap->nYSize = window[3];
  // The sampling is left to the index map here, so no full-resolution strip is needed as in
  // LoadExplicit.
  indexMap->nXSampleInt = xInterval;
  indexMap->nYSampleInt = yInterval;
  if (HYAllocWinIM(indexMap) != 0) {
    Debug("GLHYDataSrc: HYAllocWinIM() failed.\n");
    return 0;
  }
  if (HYReadWinIM(dataSet, indexMap) != 0) {
    Debug("GLHYDataSrc: HYReadWinIM() failed.\n");
    return 0;
  }
  // The grid shrinks to what the map really holds, so the loops below and CodedSample stay inside
  // it: 26 expected columns with 25 in the map become 25.
  if (uint32_t(indexMap->nNumXSamples) < reducedX) reducedX = uint32_t(indexMap->nNumXSamples);
  if (uint32_t(indexMap->nNumYSamples) < reducedY) reducedY = uint32_t(indexMap->nNumYSamples);
  for (uint32_t y = 0; y < reducedY; ++y)
    for (uint32_t x = 0; x < reducedX; ++x) {
      uint16_t index = indexMap->papau16Start[y][x];
      // An index the code book does not hold is a damaged file, never a
      // read past the code vectors.
      if (index >= codeBook->nNumVects) {
        Debug("GLHYDataSrc: index %u at (%u, %u) is not below the %d code vectors\n", index, x, y, codeBook->nNumVects);
        return 0;
      }
      // The data range covers only the vectors that kept pixels refer to; unused entries of the
      // code book do not widen it.
      for (uint32_t b = 0; b < count; ++b) {
        double v = codeBook->papafCodeVect[index][b];
        if (v < dataMin) dataMin = v;
        if (v > dataMax) dataMax = v;
      }
    }
  return 1;
}

// Two steps: pixel to index, index to value. There is no range check on x, y or z, so they must
// lie below reducedX, reducedY and count; LoadCoded has already checked the indices. z is a
// position among the selected bands: if those are 5 and 9, z = 1 reads band 9. Without a code book
// or map the result is 0.
double GLHYDataSrc::CodedSample(uint32_t x, uint32_t y, uint32_t z) const {
  if (!indexMap->papau16Start || !codeBook->papafCodeVect) return 0;
  return codeBook->papafCodeVect[indexMap->papau16Start[y][x]][z];
}

// Reads full-resolution strips through the explicit window and copies the kept samples into the
// cube. Error returns leave the window allocated, because LoadData then calls FreeLoad.
int GLHYDataSrc::LoadExplicit(WUXMonitor* monitor, int* cancelled) {
  if (!AllocateCube("GLHYDataSrc")) return 0;
  int lps = 10;
  if (HYLPS(dataSet, window[2], static_cast<int>(count), 0, 1, 0.5f, 10, &lps) != 0) {
    Debug("GLHYDataSrc: HYLPS () failed\n");
    return 0;
  }
  linesPerStrip = lps < 1 ? 1 : lps;
  const int winX = window[2], winY = window[3];
  int lines = linesPerStrip > winY ? winY : linesPerStrip;
  HYWinEx* w = explicitWindow;
  // The copy loop below counts on this order: the count samples of a pixel must be adjacent.
  w->eBandIntlv = HY_PIXEL_INTLV;
  w->nRadTransLev = 0;
  w->nXOff = window[0];
  w->nXSize = winX;
  w->nYSize = lines;
  // An interval of 1 reads every column and line; thinning is done in the copy loop.
  w->SampDesc.nXSampleInt = 1;
  w->SampDesc.nYSampleInt = 1;
  w->SampDesc.nNumBands = static_cast<int32_t>(count);
  if (HYAllocWinEx(w) != 0) {
    Debug("GLHYDataSrc: HYAllocWinEx() failed.\n");
    return 0;
  }
  for (uint32_t b = 0; b < count; ++b) w->SampDesc.panBandMap[b] = selected[b];
  for (int start = 0; start < winY; start += lines) {
    int h = winY - start < lines ? winY - start : lines;
    // Only a shorter last strip needs the resize: 25 lines in strips of 10 are read as 10, 10 and
    // 5.
    if (h != w->nYSize && HYResizeWinEx(w, winX, h, 1, 1) != 0) {
      Debug("GLHYDataSrc: HYResizeWinEx() failed.\n");
      return 0;
    }
    // start counts from the top of the window, while the read wants a line of the data set.
    w->nYOff = window[1] + start;
    if (!Progress(monitor, double(start + h) / winY)) {
      *cancelled = 1;
      return 0;
    }
    if (HYReadWinEx(dataSet, w) != 0) {
      Debug("GLHYDataSrc: HYReadWinEx() failed.\n");
      return 0;
    }
    for (int line = 0; line < h; ++line) {
      int64_t row = KeptRow(start + line);
      if (row < 0) continue;
      for (uint32_t k = 0; k < reducedX; ++k) {
        uint64_t col = uint64_t(k) * xInterval + xInterval - 1;
        const float* from = w->pafSamples + (uint64_t(line) * winX + col) * count;
        uint64_t to = (uint64_t(row) * reducedX + k) * count;
        for (uint32_t b = 0; b < count; ++b) Keep(to + b, from[b]);
      }
    }
  }
  // The cube now holds everything GetData needs, so the strip memory is not kept for the life of
  // the source.
  HYFreeWinEx(w);
  return 1;
}

GLData* GLHYDataSrc::GetData(GLDataExtents* extents) { return Extract(extents, "GLHYDataSrc"); }

// x and y are the window before thinning, but z is the number of selected bands. Null pointers are
// skipped.
void GLHYDataSrc::GetFullDataSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
  if (x) *x = static_cast<uint32_t>(window[2]);
  if (y) *y = static_cast<uint32_t>(window[3]);
  if (z) *z = count;
}

// Gives -1 both without an open data set and when the conversion raises a trapped error.
int GLHYDataSrc::GetBand(int channel) const {
  return dataSet ? IMPTrapCallValue(-1, [&] { return HYChanToBand(dataSet, channel); }) : -1;
}

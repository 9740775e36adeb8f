// Code books and index maps read from and stored in a data set's
// vector-quantised cube.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "spekra/hycubeio.h"
#include "spekra/hydatsetint.h"
#include "spekra/hywinim.h"

namespace {

// The first handle of the array serves all cube access here. Null stands for both a missing array
// and an empty first entry, and each caller tests for it.
FILE* CubeHandle(const HYDataSet* ds) { return ds->VQubeInfo.papfVQChan ? ds->VQubeInfo.papfVQChan[0] : nullptr; }

// Whether every component of the code book is a band of the data set
// stored vector-quantised.
bool AllQuantised(const HYDataSet* ds, const HYCbk* cbk) {
  // A code book without bands would pass, so both callers refuse nNumBands below 1 beforehand. A
  // true result for one or more bands also proves that pBandRefs is set and that each mapped index
  // is within the sensor's bands.
  for (int b = 0; b < cbk->nNumBands; ++b) {
    int band = cbk->panBandMap[b];
    if (band < 0 || band >= ds->Sensor.nNumBands || !ds->pBandRefs || ds->pBandRefs[band].bExplicit != 0) return false;
  }
  return true;
}

}  // namespace

// Reads the whole stored code book into a buffer, then picks the wanted components of each vector
// and, if asked, applies the radiometric transformation. Returns 0 on success and 1 on failure;
// the comma expressions report first and then yield the 1.
int HYReadCbk(const HYDataSet* pDataSet, HYCbk* pCbk) {
  const char* label = "HYReadCbk()";
  const HYDataSet* ds = pDataSet;
  if (!ds) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL\n", label), 1;
  FILE* cube = CubeHandle(ds);
  if (!cube) return IMPError(83, IMP_FATAL, "%s: *(pDataSet->VQubeInfo.pafpVQChan) == NULL\n", label), 1;
  if (!pCbk) return IMPError(83, IMP_FATAL, "%s: pCbk == NULL\n", label), 1;
  if (pCbk->nNumBands <= 0) return IMPError(83, IMP_FATAL, "%s: pCbk->nNumBands <= 0\n", label), 1;
  if (!pCbk->panBandMap) return IMPError(83, IMP_FATAL, "%s: pCbk->panBandMap == NULL\n", label), 1;
  // Level 0 or below delivers the stored values unscaled. From 1 upward the level selects
  // transformations of the data set, so it cannot exceed the number it has.
  if (pCbk->nRadTransLev > ds->nNumRadTrans)
    return IMPError(83, IMP_FATAL, "%s: pCbk->nRadTransLev > pDataSet->nNumRadTrans\n", label), 1;
  const VQubeInfo_t& vq = ds->VQubeInfo;
  if (vq.nCodeVectors == 0) return IMPError(83, IMP_FATAL, "%s: pDataSet->VQubeInfo.nCodeVectors == 0\n", label), 1;
  if (pCbk->nNumVects != vq.nCodeVectors)
    return IMPError(83, IMP_FATAL, "%s: pCbk->nNumVects != pDataSet->VQubeInfo.nCodeVectors\n", label), 1;
  if (!pCbk->pafCodebook) return IMPError(83, IMP_FATAL, "%s: pCbk->pafCodebook == NULL\n", label), 1;
  if (!pCbk->papafCodeVect) return IMPError(83, IMP_FATAL, "%s: pCbk->papafCodeVect == NULL\n", label), 1;
  if (!AllQuantised(ds, pCbk)) {
    Debug("%s: the codebook represents a band not stored in vector quantized format.\n", label);
    return 1;
  }
  // A component is taken from each stored code vector by band index: the
  // index must be one of its components.
  for (int b = 0; b < pCbk->nNumBands; ++b)
    if (pCbk->panBandMap[b] >= vq.nNumVQChans)
      return IMPError(83, IMP_FATAL, "%s: pCbk->panBandMap[%d] (= %d) is not a component of the stored code vectors\n",
                      label, b, pCbk->panBandMap[b]),
             1;
  // Stays empty when no transformation is wanted, and the copy loop below tests it for that.
  HYRadTransOwner comb;
  if (pCbk->nRadTransLev >= 1) {
    comb = HYCombinedTrans(ds, pCbk->nRadTransLev, label, false);
    if (!comb) return 1;
  }
  // A width of 0 marks a data type that cannot be decoded, and it must be caught before it sizes
  // the buffer.
  const int width = HYCubeComponentBytes(vq.nDataType);
  if (!width) return IMPError(83, IMP_FATAL, "%s: pDataSet->VQubeInfo.nDataType not supported\n", label), 1;
  // The first factor is widened so that the whole product is computed in 64 bits.
  const int64_t bytes = static_cast<int64_t>(vq.nCodeVectors) * vq.nNumVQChans * width;
  // At least one byte is requested, since malloc may return null for a size of 0 and that would
  // look like a failed allocation.
  std::unique_ptr<unsigned char, HeapFree> buffer(static_cast<unsigned char*>(std::malloc(bytes > 0 ? bytes : 1)));
  if (!buffer) return IMPError(83, IMP_FATAL, "%s: pBuf == NULL, HMalloc () failed\n", label), 1;
  if (!HYCubeGetCodeBook(cube, buffer.get()))
    return IMPError(83, IMP_FATAL, "%s: ! VQubeGetCodeBook (fpVQ, pBuf), VQubeGetCodeBook() failed \n", label), 1;
  for (int v = 0; v < pCbk->nNumVects; ++v)
    for (int b = 0; b < pCbk->nNumBands; ++b) {
      const int band = pCbk->panBandMap[b];
      // Stored vectors lie one after another with nNumVQChans components each, whatever subset the
      // caller wants. With 5 components, band 3 of vector 2 is component 2 * 5 + 3 = 13.
      float value = HYCubeComponent(buffer.get(), vq.nDataType, static_cast<int64_t>(v) * vq.nNumVQChans + band);
      // Gains and offsets are indexed by the data set's band, not by the position b in the code
      // book. A gain of 0.5 and an offset of 10 turn 40 into 30.
      if (comb) value = comb->pafGains[band] * value + comb->pafOffsets[band];
      pCbk->papafCodeVect[v][b] = value;
    }
  return 0;
}

// Converts the code book to the cube's data type and stores it under the cube's file name. No
// radiometric transformation is undone: the values must already be in the stored scale, unlike
// those HYReadCbk returns for a level of 1 or more.
int HYWriteCbk(const HYDataSet* pDataSet, const HYCbk* pCbk) {
  const char* label = "HYWriteCbk()";
  const HYDataSet* ds = pDataSet;
  if (!ds) return Debug("%s: pDataSet == NULL\n", label), 1;
  if (!pCbk) return Debug("%s: pCbk == NULL\n", label), 1;
  if (!ds->szFileName || !*ds->szFileName) return Debug("%s: pDataSet->szFileName == NULL or zero-length\n", label), 1;
  if (!DKCheck(ds->szFileName))
    return Debug("%s: pDataSet->szFileName ('%s') was not found\n", label, ds->szFileName), 1;
  int status = 0;
  if (ds->Sensor.nNumBands < 1) {
    Debug("%s: pDataSet->Sensor.nNumBands < 1\n", label);
    status = 1;
  }
  const VQubeInfo_t& vq = ds->VQubeInfo;
  if (vq.nDataType < 1 || vq.nDataType > 4) return Debug("%s: pDataSet->VQubeInfo.nDataType is invalid.\n", label), 1;
  if (pCbk->nNumBands < 1) return Debug("%s: pCbk->nNumBands < 1\n", label), 1;
  if (pCbk->nNumVects < 1) return Debug("%s: pCbk->nNumVects < 1\n", label), 1;
  if (!AllQuantised(ds, pCbk))
    return Debug("%s: the codebook represents a band not stored in vector quantized format.\n", label), 1;
  std::vector<int> chans(static_cast<size_t>(ds->Sensor.nNumBands > 0 ? ds->Sensor.nNumBands : 0));
  // Entry i is the channel of band i, for all bands of the sensor and not just those in the code
  // book. AllQuantised has already established that pBandRefs is not null.
  for (size_t i = 0; i < chans.size(); ++i) chans[i] = ds->pBandRefs[i].nChan;
  const int width = HYCubeComponentBytes(vq.nDataType);
  const int64_t values = static_cast<int64_t>(pCbk->nNumVects) * pCbk->nNumBands;
  std::vector<unsigned char> stored(static_cast<size_t>(values * width));
  // The values are taken in the order of pafCodebook, so the stored layout is the array's own. The
  // row pointers in papafCodeVect are not consulted.
  for (int64_t i = 0; i < values; ++i) HYCubeSetComponent(stored.data(), vq.nDataType, i, pCbk->pafCodebook[i]);
  FILE* cube = CubeHandle(ds);
  if (!cube) return IMPError(83, IMP_FATAL, "%s: pDataSet->VQubeInfo.papfVQChan[0] = NULL", label), 1;
  // The cube's handle names one of its data sets after a colon.
  std::string name = fp2filename(cube) ? fp2filename(cube) : "";
  // A name such as "cube:2" becomes "cube". Without a colon find gives npos, and substr then keeps
  // the whole name.
  name = name.substr(0, name.find(':'));
  if (!HYCubePutCodeBook(name.c_str(), vq.nCodeVectors, vq.nDataType, pCbk->nNumBands, ds->Sensor.nNumBands,
                         chans.data(), stored.data()))
    return 1;
  return status;
}

// Reads a window of the index map, directly when every pixel is wanted and through a
// full-resolution buffer when it is subsampled. Returns 0 on success and 1 on failure.
int HYReadWinIM(const HYDataSet* pDataSet, HYWinIM* pWinIM) {
  const char* label = "HYReadWinIM()";
  const HYDataSet* ds = pDataSet;
  HYWinIM* w = pWinIM;
  if (!ds) return Debug("%s: pDataSet == NULL\n", label), 1;
  if (!w) return Debug("%s: pWinIM == NULL\n", label), 1;
  if (w->nXSampleInt <= 0) return Debug("%s: pWinIM->nXSampleInt <= 0\n", label), 1;
  if (w->nYSampleInt <= 0) return Debug("%s: pWinIM->nYSampleInt <= 0\n", label), 1;
  if (w->nXOff < 0) return Debug("%s: pWinIM->nXOff < 0\n", label), 1;
  if (w->nYOff < 0) return Debug("%s: pWinIM->nYOff < 0\n", label), 1;
  // The sum is formed in 64 bits, so a large offset plus a large size cannot wrap round and slip
  // under the limit.
  if (static_cast<int64_t>(w->nXOff) + w->nXSize > ds->nXSize)
    return Debug("%s: pWinIM->nXOff + pWinIM->nXSize > pDataSet->nXSize\n", label), 1;
  if (static_cast<int64_t>(w->nYOff) + w->nYSize > ds->nYSize)
    return Debug("%s: pWinIM->nYOff + pWinIM->nYSize > pDataSet->nYSize\n", label), 1;
  if (ds->VQubeInfo.nCodeVectors == 0) return Debug("%s: pDataSet->VQubeInfo.nCodeVectors == 0\n", label), 1;
  // The division drops a remainder: a window 10 pixels wide at an interval of 3 must declare 3
  // samples.
  if (w->nNumXSamples != w->nXSize / w->nXSampleInt)
    return Debug("%s: pWinIM->nNumXSamples != pWinIM->nXSize / pWinIM->nXSampleInt\n", label), 1;
  if (w->nNumYSamples != w->nYSize / w->nYSampleInt)
    return Debug("%s: pWinIM->nNumYSamples != pWinIM->nYSize / pWinIM->nYSampleInt\n", label), 1;
  if (!w->papau16Start) return Debug("%s: pWinIM->papau16Start == NULL\n", label), 1;
  if (!w->pau16Samples) return Debug("%s: pWinIM->pau16Samples == NULL\n", label), 1;
  // An empty window is a success with nothing read, and it does not need a cube handle.
  if (w->nXSize < 1 || w->nYSize < 1) return 0;
  FILE* cube = CubeHandle(ds);
  if (!cube) return Debug("%s: pDataSet->VQubeInfo.papfVQChan[0] = NULL\n", label), 1;
  const int window[4] = {w->nXOff, w->nYOff, w->nXSize, w->nYSize};
  // Here the samples are exactly the window's pixels, so the map goes straight into pau16Samples
  // without a second buffer.
  if (w->nXSampleInt == 1 && w->nYSampleInt == 1) {
    if (!HYCubeGetIndexMap(cube, window, w->pau16Samples))
      return Debug("%s:! VQubeGetIndexMap (fpVQ, anWindow, pWinIM->pau16Samples\n", label), 1;
    return 0;
  }
  const int64_t count = static_cast<int64_t>(w->nXSize) * w->nYSize;
  // The product of the sizes is bounded before the resize, so an oversized window ends in a status
  // of 1 instead of an allocation attempt.
  if (count > kHYMaxWinSamples) return Debug("%s: pau16Buf == NULL, HMalloc() failed\n", label), 1;
  std::vector<uint16_t> full;
  full.resize(static_cast<size_t>(count));
  if (!HYCubeGetIndexMap(cube, window, full.data()))
    return Debug("%s: ! VQubeGetIndexMap (fpVQ, anWindow, pau16Samples)\n", label), 1;
  // Takes the first pixel of each interval in both directions. With a width of 10 and intervals of
  // 3 across and 2 down, sample x = 2, y = 1 comes from 1 * 2 * 10 + 2 * 3 = 26. The 64-bit
  // counters keep these products from overflowing.
  for (int64_t y = 0; y < w->nNumYSamples; ++y)
    for (int64_t x = 0; x < w->nNumXSamples; ++x)
      w->papau16Start[y][x] = full[static_cast<size_t>(y * w->nYSampleInt * w->nXSize + x * w->nXSampleInt)];
  return 0;
}

// Stores a complete index map, so the window must match the data set in size and be unsampled.
// Returns 0 on success and 1 on failure.
int HYWriteWinIM(const HYDataSet* pDataSet, const HYWinIM* pWinIM) {
  const char* label = "HYWriteWinIM()";
  const HYDataSet* ds = pDataSet;
  const HYWinIM* w = pWinIM;
  if (!ds) return Debug("%s: pDataSet == NULL\n", label), 1;
  if (!w) return Debug("%s: pWinIM == NULL\n", label), 1;
  if (!ds->szFileName || !*ds->szFileName) return Debug("%s: pDataSet->szFileName == NULL or zero-length\n", label), 1;
  if (!DKCheck(ds->szFileName))
    return Debug("%s: pDataSet->szFileName ('%s') was not found\n", label, ds->szFileName), 1;
  if (ds->nXSize < 1) return Debug("%s: pDataSet->nXSize < 1\n", label), 1;
  if (ds->nYSize < 1) return Debug("%s: pDataSet->nYSize < 1\n", label), 1;
  if (ds->VQubeInfo.nBitsPerIndex < 1) return Debug("%s: pDataSet->VQubeInfo.nBitsPerIndex < 1\n", label), 1;
  int status = 0;
  if (w->nXSize < 1) {
    Debug("%s: pWinIM->nXSize < 1\n", label);
    status = 1;
  }
  if (!w->pau16Samples) return Debug("%s: pWinIM->pau16Samples == NULL\n", label), 1;
  // The array is handed over as one index per pixel, which a subsampled window does not hold.
  if (w->nXSampleInt != 1) return Debug("%s: pWinIM->nXSampleInt != 1\n", label), 1;
  if (w->nYSampleInt != 1) return Debug("%s: pWinIM->nYSampleInt != 1\n", label), 1;
  // The whole map is written from the window's array: a window smaller
  // than the data set would be read past its end.
  if (w->nXSize != ds->nXSize || w->nYSize != ds->nYSize || w->nNumXSamples != w->nXSize ||
      w->nNumYSamples != w->nYSize)
    return Debug("%s: pWinIM does not cover the data set\n", label), 1;
  FILE* cube = CubeHandle(ds);
  if (!cube) return IMPError(83, IMP_FATAL, "%s: pDataSet->VQubeInfo.papfVQChan[0] = NULL", label), 1;
  // The offsets are 0 because the check above admits only windows as large as the data set.
  const int window[4] = {0, 0, ds->nXSize, ds->nYSize};
  const char* name = fp2filename(cube);
  if (!HYCubePutIndexMap(name ? name : "", window, ds->VQubeInfo.nCodeVectors, w->nXSize, w->nYSize, w->pau16Samples))
    return 1;
  return status;
}

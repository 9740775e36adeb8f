// Code books and index-map windows of vector-quantised bands: the code
// vectors in memory, windows of 16-bit code-vector numbers, and the
// encoding of explicit samples against a code book and their decoding.
//
// The code-book functions report failures as error 83 of kind 0; the
// index-map and encoding functions only trace theirs and answer 1, so
// their callers must test the status.
#pragma once

#include <cstdint>

#include "spekra/hymat.h"
#include "spekra/hywinex.h"
#include "spekra/spkapi.h"

struct SPK_API HYCbk {
  int32_t nRadTransLev;
  int32_t nNumBands;
  int32_t* panBandMap;  // data-set band index of each component
  int32_t nNumVects;
  float* pafCodebook;  // nNumVects x nNumBands, vector after vector
  float** papafCodeVect;
};

struct SPK_API HYWinIM {
  int32_t nXOff, nYOff;
  int32_t nXSize, nYSize;
  int32_t nXSampleInt, nYSampleInt;
  int32_t nNumXSamples, nNumYSamples;
  uint16_t* pau16Samples;  // line after line
  uint16_t** papau16Start;
};

SPK_API void HYInitCbk(HYCbk* pCbk);
// Band map, values and vector starts for the counts the caller has set;
// zero counts allocate nothing.
SPK_API int HYAllocCbk(HYCbk* pCbk);
SPK_API int HYFreeCbk(HYCbk* pCbk);
// Copies every code vector, matching components by band index.
SPK_API int HYCopyCbk(const HYCbk* pCbkSrc, HYCbk* pCbkDst);
// The code book from the data set's cube at the code book's transform
// level, and back (stored as it is, without undoing the level).
SPK_API int HYReadCbk(const HYDataSet* pDataSet, HYCbk* pCbk);
SPK_API int HYWriteCbk(const HYDataSet* pDataSet, const HYCbk* pCbk);
SPK_API int HYExtractVectCbk(VEC* pCodeVect, const HYCbk* pCbk, int nCodeVect);
SPK_API int HYInsertVectCbk(const VEC* pCodeVect, HYCbk* pCbk, int nCodeVect);

SPK_API void HYInitWinIM(HYWinIM* pWinIM);
// A failure leaves the window freed.
SPK_API int HYAllocWinIM(HYWinIM* pWinIM);
SPK_API int HYResizeWinIM(HYWinIM* pWinIM, int nXSize, int nYSize, int nXSampleInt, int nYSampleInt);
SPK_API int HYFreeWinIM(HYWinIM* pWinIM);
// The window's indices from the data set's cube (subsampled through a
// full-resolution block), and the whole index map back from a window of
// the data set's size.
SPK_API int HYReadWinIM(const HYDataSet* pDataSet, HYWinIM* pWinIM);
SPK_API int HYWriteWinIM(const HYDataSet* pDataSet, const HYWinIM* pWinIM);
// Offsets taken as sample counts; destination samples outside the source
// become 0.
SPK_API int HYCopyWinIM(const HYWinIM* pWinIMSrc, HYWinIM* pWinIMDst);

// The number of the nearest code vector (sum of absolute differences, the
// lower number on a tie) of every explicit sample into the index map.
SPK_API int HYVQEncodeWin(const HYCbk* pCbk, HYWinIM* pWinIM, const HYWinEx* pWinEx);
// Every explicit sample from the code vector the index map names there;
// zeros where the window passes the index map.
SPK_API int HYVQDecodeWin(const HYCbk* pCbk, const HYWinIM* pWinIM, HYWinEx* pWinEx);

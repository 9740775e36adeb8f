// Strip sizing for windowed work on a data set, affine band transforms of
// windows and code books, and the linear-transform parameter file that
// holds a transform pair: four matrix records "TF", "TI", "C" and "S" of
// the MATLAB level-4 layout, little-endian.
#pragma once

#include "spekra/hydatset.h"
#include "spekra/hymat.h"
#include "spekra/hywinex.h"
#include "spekra/hywinim.h"
#include "spekra/spkapi.h"

// Strips larger than this are never planned, whatever the memory.
constexpr int64_t kHYMaxStripBytes = 0x1400000;

// Lines per strip so that the windows of a strip (eWinUse 0 explicit, 1
// index map, 2 both) fit fFrac of the task's memory, at most nMaxLPS and
// at least 1.
SPK_API int HYLPS(const HYDataSet* pDataSet, int nNumXSamples, int nNumSelBands, int eWinUse, int bPixIntlv,
                  float fFrac, int nMaxLPS, int* pnLPS);
// dst = pT (src - psSub) + psAdd for every sample; either vector may be
// null. Failures are only traced.
SPK_API int HYLTWinEx(const HYWinEx* pWinExSrc, HYWinEx* pWinExDst, const MAT* pT, const VEC* psSub, const VEC* psAdd);
SPK_API int HYLTCbk(const HYCbk* pCbkSrc, HYCbk* pCbkDst, const MAT* pT, const VEC* psSub, const VEC* psAdd);
SPK_API int HYWriteLTP(const char* szFileName, const MAT* pTF, const MAT* pTI, const VEC* ps, const IVEC* pc);
// The four objects are the caller's on success; on failure the outputs
// are left as they were.
SPK_API int HYReadLTP(const char* szFileName, MAT** ppTF, MAT** ppTI, VEC** pps, IVEC** ppc);

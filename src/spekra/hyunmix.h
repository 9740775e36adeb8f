// Spectral unmixing: the fractions of endmember spectra that best mix to
// a measured spectrum, by singular value decomposition (unconstrained) or
// non-negative least squares, with an optional weighted sum-to-one row,
// and the root-mean-square misfit.
#pragma once

#include "spekra/spkapi.h"

// ppfEndmembers: one row per band (one more, filled here, with
// bSumToOne), one float per endmember; pfSpectrum: one value per band,
// plus the constraint element; pfFractions: one per endmember, then the
// misfit. The decomposition or the solver's state is kept from the last
// call with bRebuild, process-wide; on the decomposition path the
// rebuild replaces the caller's matrix by its left singular vectors,
// which later calls must pass again. 0, or 1 when the non-negative solver
// failed.
SPK_API int get_endmember_fractions(float** ppfEndmembers, float* pfSpectrum, float* pfFractions, int nEndmembers,
                                    int nBands, int bSumToOne, int bNonNeg, int bNormalise, int bRebuild);

// Across-track brightness correction: per band, a polynomial in the pixel
// column fitted to the column means is removed and the band mean kept,
// the input channels' corrected values written into channels 1 ... n of
// the same file.
#pragma once

#include "spekra/spkapi.h"

// At most this many input channels.
constexpr int kBRDFMaxChans = 16;

// Reports every failure through the runtime; the file's output channels
// get the history and description "BRDFCOR: DBIC=<band>, ORDER=<order>".
SPK_API void BRDFCorrection(const char* szFileName, const int* panChans, int nChans, int nOrder);

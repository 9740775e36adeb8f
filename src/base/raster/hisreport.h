// Histogram reports of a histogram the caller has computed: the bins as a
// two-column table, an 80-column character chart, and a one-page
// Encapsulated PostScript chart.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

ZYQ_API void PrintHisData(FILE* stream, const int32_t* counts, int nHisDataSize, double dfFirstBinValue,
                          double dfBinSize);
// Equal count limits or a bin size of 0 give the frame without columns or
// bars.
ZYQ_API void PrintHisASCII(FILE* stream, const int32_t* counts, int nHisDataSize, double dfFirstBinValue,
                           double dfBinSize, int dfHisCount, double dfHisMin, double dfHisMax, double dfHisMean,
                           double dfHisStdDev, double dfHisMedian, double dfCountMin, double dfCountMax,
                           double dfGreyLevelMin, double dfGreyLevelMax, const char* pszTitle, const char* pszXLabel,
                           const char* pszYLabel, int bPrintStats);
ZYQ_API void PrintHisPS(FILE* stream, const int32_t* counts, int nHisDataSize, double dfFirstBinValue, double dfBinSize,
                        int dfHisCount, double dfHisMin, double dfHisMax, double dfHisMean, double dfHisStdDev,
                        double dfHisMedian, double dfCountMin, double dfCountMax, double dfGreyLevelMin,
                        double dfGreyLevelMax, double dfPageWidth, double dfPageHeight, double dfWindowWidth,
                        double dfWindowHeight, int bLandScape, const char* pszTitle, const char* pszXLabel,
                        const char* pszYLabel, int bPrintStats, int nNumCopies);

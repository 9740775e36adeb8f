// Hyperspectral data sets: an image file whose channels are the bands of
// an imaging spectrometer, with the sensor's band descriptions, the
// acquisition, and the chain of radiometric transforms from stored values
// to physical quantities, all kept in the file's metadata.
//
// Functions answer 0 for success and 1 for failure (or a pointer, null on
// failure). Failures are error 83 of kind 0 with the function's label: the
// report unwinds to the caller's trap, and every record a failing function
// had allocated is released on the way.
#pragma once

#include <cstdint>
#include <cstdio>

#include "spekra/hyroi.h"
#include "spekra/hyvqube.h"
#include "spekra/spkapi.h"

enum HYRespType : int32_t {
  HY_RT_UNKNOWN = 0,
  HY_RT_GAUSSIAN = 1,
  HY_RT_TRIANGULAR = 2,
  HY_RT_BOX = 3,
  HY_RT_TRAPEZOIDAL = 4,
  HY_RT_CUSTOM = 5
};

// Open modes, band qualities and radiometric quantities: indexes into the
// name tables below.
enum : int32_t { HY_OM_UNKNOWN = 0, HY_OM_READ = 1, HY_OM_UPDATE = 2 };
enum : int32_t { HY_BQ_UNKNOWN = 0, HY_BQ_PLOT = 1, HY_BQ_SKIP = 2, HY_BQ_MASK = 3, HY_BQ_BMASK = 4 };
enum : int32_t {
  HY_RQ_UNKNOWN = 0,
  HY_RQ_UNCAL = 1,
  HY_RQ_ADJ_NO_UNITS = 2,
  HY_RQ_APPRAD = 3,
  HY_RQ_SCRAD = 4,
  HY_RQ_SCIRRAD = 5,
  HY_RQ_REFL = 6
};

struct SPK_API HYBandRef {
  int32_t bExplicit;  // 1 an ordinary channel, 0 one of the cube's channels
  int32_t nID;        // the channel's "ID" entry, -1 when the file has none
  int32_t nChan;      // one-based channel number
  int32_t eChanType;  // 1 8U, 2 16S, 3 16U, 4 32R
};

struct SPK_API HYBandResp {
  int32_t eRespType;  // HYRespType
  float fCentre;
  float fStart, fEnd;  // range of a custom response
  float fFWHM;
  float fTopWidth;  // flat top of a trapezoid
  int32_t nNumSamples;
  float* pafSamples;  // owned by HY_RT_CUSTOM entries only
};

struct SPK_API HYSensor {
  char* szModelName;
  int32_t eType;  // 0 unknown, 1 whiskbroom, 2 pushbroom, 3 frame
  float fFOVLeft, fFOVRight, fFOVFore, fFOVAft;
  int32_t nNumBands;
  int32_t* peBandQual;    // nNumBands qualities, or null
  HYBandResp* pBandResp;  // nNumBands responses, or null
};

struct SPK_API HYMission {
  int32_t nYear, nMonth, nDay, nHour, nMinute;
  int32_t nSecond;  // set to -1 on reading, otherwise unused
  double dLatitude, dLongitude;
  float fHeight;
  float fHeading;
  float fTilt;
};

struct SPK_API HYAuxFile {
  char* szFileName;
  FILE* fp;
  int32_t nKind;
  char* szDesc;
};

struct SPK_API HYRadTrans {
  int32_t eRadQuant;
  float* pafGains;
  float* pafOffsets;
};

struct SPK_API HYDataSet {
  char* szFileName;
  int32_t eOpenMode;
  FILE* GDBFile;
  HYBandRef* pBandRefs;
  int32_t nXSize, nYSize;
  int32_t nNumRadTrans;
  HYRadTrans** papRadTransSeq;
  int32_t nNumAuxFiles;
  HYAuxFile* paAuxFiles;
  HYSensor Sensor;
  HYMission Mission;
  VQubeInfo_t VQubeInfo;
};

SPK_API const HYNameDesc* HYGetOpenModeTable();  // 3 entries
SPK_API const HYNameDesc* HYGetBandQualTable();  // 5 entries
SPK_API const HYNameDesc* HYGetRadQuantTable();  // 7 entries
#define aHYOpenMode (HYGetOpenModeTable())
#define aHYBandQual (HYGetBandQualTable())
#define aHYRadQuant (HYGetRadQuantTable())

// ---- data sets ----

// Opens an existing file with access "r" or "r+" and reads its metadata.
SPK_API HYDataSet* HYOpen(const char* szFileName, const char* szAccess);
// Makes the file of a data set the caller has filled; opens it for update.
SPK_API int HYCreate(HYDataSet* pDataSet);
// Writes the metadata back when open for update, closes the file, frees.
// A failed write keeps the record for the caller.
SPK_API int HYClose(HYDataSet* pDataSet);
// Frees the record without writing; does not close GDBFile.
SPK_API void HYFree(HYDataSet* pDataSet);
// A copy without a file holding the mapped bands in map order (all bands
// with a null map).
SPK_API HYDataSet* HYDupl(const HYDataSet* pDataSet, int nNumBands, const int* panBandMap);
// Counts the bands stored explicitly (kind 1) or vector-quantised (0) and
// lists their indexes in ascending order when a list is given.
SPK_API int HYEvalBandMapFmt(const HYDataSet* pDataSet, int bExplicit, int* panBands, int* pnNumBands);
// Bands within (both bounds non-negative) or outside (both non-positive)
// a wavelength interval, of usable quality, and among the listed channels;
// sorted by centre when the last band has a known response. The list is
// the caller's (free()).
SPK_API int HYSelectBands(const HYDataSet* pDataSet, const float* pafWlenInt, int bUseQual, int nNumChans,
                          const int* panChans, int* pnNumSel, int** ppanSel);
SPK_API int HYChanToBand(const HYDataSet* pDataSet, int nChan);
SPK_API int HYBandToChan(const HYDataSet* pDataSet, int nBandInd);
SPK_API float HYBandToWlen(const HYDataSet* pDataSet, int nBandInd);
SPK_API int HYWlenToBand(const HYDataSet* pDataSet, float fWlen);
// -1, 0 or 1: wavelengths compared in thousandths.
SPK_API int HYWlenComp(float a, float b);
// Box responses centred on 1, 2, 3, ... of width 1.
SPK_API int HYDummyBandResp(HYDataSet* pDataSet);

// ---- metadata ----

SPK_API int HYReadMetadata(HYDataSet* pDataSet);
// Checks the whole record first, then writes: a record that cannot be
// written leaves the file's metadata as it was.
SPK_API int HYWriteMetadata(HYDataSet* pDataSet);
SPK_API int HYRefreshMetadata(HYDataSet* pDataSet);

// ---- radiometric transforms ----

// These four only trace their failures.
SPK_API HYRadTrans* HYCreateRadTrans(int nNumGainsOffs);
SPK_API void HYFreeRadTrans(HYRadTrans* pRadTrans);
// Composes the first n transforms of the sequence into the output.
SPK_API int HYCombRadTrans(HYRadTrans* const* papRadTransSeq, int nNumRadTrans, int nNumBands, HYRadTrans* pRadTrans);
// Appends a transform the data set then owns.
SPK_API int HYAddRadTrans(HYDataSet* pDataSet, HYRadTrans* pRadTrans);
// Removes and frees the last transform.
SPK_API int HYDelRadTrans(HYDataSet* pDataSet);
// The level whose output is the quantity (0 for "uncal"), -1 when none.
SPK_API int HYRadTransQuantToLev(const HYDataSet* pDataSet, int eRadQuant);
// The descriptions of levels 0 ... nNumRadTrans, null-terminated; freed
// with DestroyStringList.
SPK_API char** HYRadTransDescList(const HYDataSet* pDataSet);

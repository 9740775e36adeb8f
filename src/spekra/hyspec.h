// Spectra and spectra layers: a measured spectrum with its band values,
// deviations, wavelengths and qualities, the schema that says which field
// of a vector layer holds what, and the moves of spectra between shapes,
// records and data sets.
//
// A spectra layer has a text field "Target" and one real field per
// wavelength named "m<whole>_<three decimals>" (450.5 nm: m450_500), with
// an optional text field "q<...>" of the same wavelength holding the
// value's quality name.
#pragma once

#include <cstdint>
#include <cstdio>

#include "spekra/hydatset.h"
#include "spekra/hymat.h"
#include "spekra/hywinex.h"
#include "spekra/spkapi.h"

struct GDBLayer_t;

enum : int32_t {
  HY_FLD_UNKNOWN = 0,
  HY_FLD_TARGET = 1,
  HY_FLD_QUANTITY = 2,
  HY_FLD_SOURCE_FILE = 3,
  HY_FLD_ROI_FILE = 4,
  HY_FLD_ROI = 5,
  HY_FLD_MEAS = 7,
  HY_FLD_QUAL = 8
};

struct SPK_API HYSTField {
  int32_t eFldID;       // HY_FLD_...
  float fWavelength;    // measurement and quality fields; 0.0 otherwise
  int32_t nFldInd;      // index of the field in the layer
  int32_t nQualFldInd;  // measurement fields: the quality field's index, -1 when none
};

struct SPK_API HYSTSchema {
  HYSTField* pMetaFlds;
  int32_t nNumMetaFlds;
  HYSTField* pMeasFlds;  // ascending wavelength from a layer, band-list order from a profile
  int32_t nNumMeasFlds;
  HYSTField* pQualFlds;
  int32_t nNumQualFlds;
};

struct SPK_API HYSpec {
  char* szTarget;
  int32_t eRadQuant;
  char* szSourceFile;
  char* szROIFile;
  HYROI* paROI;  // the first entry is the spectrum's region
  int32_t nNumROIs;
  int32_t nNumPixels;
  int32_t nNumMeasVals;
  VEC* pMeas;
  VEC* pSD;
  float* pafWlen;
  int32_t* peBandQual;
};

// Names and descriptions of the description fields, indexed by id (6).
SPK_API const HYNameDesc* HYGetFldIDTable();
#define aHYFldID (HYGetFldIDTable())

// The kind, wavelength and index of field nFldInd of the layer.
SPK_API int EvalSTFldHdr(GDBLayer_t* hLayer, int nFldInd, HYSTField* pField);

SPK_API HYSTSchema* HYSTSchemaFromProfile(const HYSensor* pSensor, const int* panSelBands, int nNumSelBands,
                                          int bImageDerived);
SPK_API HYSTSchema* HYSTSchemaFromLayer(GDBLayer_t* hLayer);
SPK_API void HYFreeSTSchema(HYSTSchema* pSTSchema);
SPK_API int HYIsASpectraLayer(GDBLayer_t* hLayer);
// A layer "spectra" of a new in-memory file with the schema's fields; the
// schema's field indexes then describe it.
SPK_API GDBLayer_t* HYCreateSpectraLayer(HYSTSchema* pSTSchema);
SPK_API GDBLayer_t* HYReadSpectraLayer(FILE* fpFilI);
SPK_API int HYWriteSpectraLayer(const char* szFilO, GDBLayer_t* hLayer, int nFormat);

// Values, deviations and qualities start at zero; the wavelengths are the
// schema's.
SPK_API HYSpec* HYCreateSpec(const HYSTSchema* pSTSchema);
SPK_API void HYFreeSpec(HYSpec* pSpectrum);
SPK_API int HYAddShapeFromSpec(GDBLayer_t* hLayer, const HYSTSchema* pSTSchema, const HYSpec* pSpectrum);
SPK_API int HYEvalSpecFromShape(GDBLayer_t* hLayer, int hShapeID, const HYSTSchema* pSTSchema, HYSpec* pSpectrum);
// Mean and deviation over the spectrum's first region.
SPK_API int HYEvalSpecFromDataSet(const HYDataSet* pDataSet, int nRadTransLev, const HYSampDesc* pSampDesc,
                                  HYSpec* pSpectrum);

// The program's spectra: band lookups, values at a wavelength with the
// bands' qualities respected, ranges for drawing, spectra made from image
// regions and spectral library records, the data-set wrapper of an image
// file and the reader of spectral library files.
#include "cv/classification/tyrnspectrum.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/rastertools/atcorlib.h"
#include "spekra/hyroi.h"

namespace {

// Bands flagged HY_BQ_BMASK count towards the drawing range in ComputeRanges, yet GetValueAt
// answers -1 for them. The two rules differ, so this test can't stand in for the one there.
bool GoodQuality(int q) { return q == HY_BQ_PLOT || q == HY_BQ_BMASK; }

// The scan both lookups share: `stop` says when a band ends the scan
// with -1, `aboveLast` what a wavelength beyond the last band answers.
template <class Stop>
int ScanBands(const float* w, int n, float wavelength, const Stop& stop, bool lastAboveLast) {
  // The scan works on neighbouring pairs, so a single band can never be found, not even by its
  // exact wavelength.
  if (!w || n < 2) return -1;
  for (int i = 0; i + 1 < n; ++i) {
    // Both bands of the pair are tested before any comparison. An exact hit on band i is therefore
    // still refused when band i + 1 is a stopping one, and no band behind a stopping one can be
    // reached.
    if (stop(i) || stop(i + 1)) return -1;
    if (HYWlenComp(wavelength, w[i]) == 0) return i;
    if (HYWlenComp(wavelength, w[i + 1]) == 0) return i + 1;
    // The bracket test expects wavelengths in ascending order. With bands at 400, 410 and 420, 404
    // lies 4 from band 0 and 6 from band 1 and answers 0; 405 is a tie, the strict comparison
    // fails and the upper band 1 is answered.
    if (HYWlenComp(wavelength, w[i]) > 0 && HYWlenComp(wavelength, w[i + 1]) < 0)
      return wavelength - w[i] < w[i + 1] - wavelength ? i : i + 1;
  }
  // Only wavelengths outside the bands, or in an unordered table, get this far. With bands at 400,
  // 410 and 420, 500 answers 2 when lastAboveLast is set and -1 otherwise; 390 answers -1 in both
  // cases.
  if (HYWlenComp(wavelength, w[n - 1]) > 0) return lastAboveLast ? n - 1 : -1;
  return -1;
}

}  // namespace

// No band stops this scan, and a wavelength beyond the last band is clamped to that band.
// TYRNHYDataSet::FindBand is stricter on both points.
int TYRNSpectrumFindBand(const float* wavelengths, int count, float wavelength) {
  return ScanBands(
      wavelengths, count, wavelength, [](int) { return false; }, true);
}

// ---- base ----

TYRNBaseSpectrum::TYRNBaseSpectrum() : TYRNObject(nullptr, "TYRNBaseSpectrum") {
  mcRegisterTYRNClass("TYRNBaseSpectrum", "TYRNObject", nullptr);
}

void TYRNBaseSpectrum::Reset() {
  visible = 1;
  fromImage = 0;
  firstWlen = lastWlen = 0.0f;
  valueMin = 0.0;
}

// ---- atmospheric-correction spectra ----

AtcorSpectrum::AtcorSpectrum() {
  mcRegisterTYRNClass("AtcorSpectrum", "TYRNObject", nullptr);
  Reset();
}

AtcorSpectrum::~AtcorSpectrum() {
  HYFreeROI(region);
  FreeSamples();
}

// The pointers are cleared after the release because Reset leaves the object in use: later setters
// and the destructor free them again, which is harmless only on null. The name goes together with
// the samples.
void AtcorSpectrum::FreeSamples() {
  std::free(name);
  std::free(wavelengths);
  std::free(values);
  name = nullptr;
  wavelengths = nullptr;
  values = nullptr;
  count = 0;
}

// The base Reset clears fromImage, so the flag must be set after that call. The name is lost here
// and has to be set afterwards, while the region stays attached.
void AtcorSpectrum::Reset() {
  TYRNBaseSpectrum::Reset();
  fromImage = 1;
  FreeSamples();
  hasTemperature = 0;
  temperature = 0.0f;
}

void AtcorSpectrum::SetSpectrumName(const char* text) {
  std::free(name);
  name = IMPCopyText(text);
}

// Copies both arrays. The old ones are freed before the input is read, so the arguments must not
// point into this spectrum's own samples. A negative n is treated as 0.
void AtcorSpectrum::SetSamples(int n, const float* wavelengthsNm, const double* valuesIn) {
  std::free(wavelengths);
  std::free(values);
  count = n > 0 ? n : 0;
  // At least one element is requested, because calloc with a size of 0 may return null.
  wavelengths = static_cast<float*>(std::calloc(count > 0 ? count : 1, sizeof(float)));
  values = static_cast<double*>(std::calloc(count > 0 ? count : 1, sizeof(double)));
  for (int i = 0; i < count; ++i) {
    wavelengths[i] = wavelengthsNm[i];
    values[i] = valuesIn[i];
  }
}

void AtcorSpectrum::GetValues(double* out) const {
  for (int i = 0; i < count; ++i) out[i] = values[i];
}

void AtcorSpectrum::GetWavelengths(float* out) const {
  for (int i = 0; i < count; ++i) out[i] = wavelengths[i];
}

// Takes ownership of the region: the destructor or the next different region frees it. Setting the
// same pointer again must not free it, since it stays in use.
void AtcorSpectrum::SetROI(HYROI* roi) {
  if (roi != region) HYFreeROI(region);
  region = roi;
}

double AtcorSpectrum::GetBandEntry(int index) const { return index >= 0 && index < count ? wavelengths[index] : -1.0; }

int AtcorSpectrum::FindBand(float wavelength) const { return TYRNSpectrumFindBand(wavelengths, count, wavelength); }

// Gives the nearest band's value without interpolation. The answer -1 means no band was found, but
// a wavelength above the last band still gets that band's value.
double AtcorSpectrum::GetValueAt(float wavelength) const {
  const int i = FindBand(wavelength);
  return i < 0 ? -1.0 : values[i];
}

void AtcorSpectrum::ComputeRanges() {
  // An empty spectrum keeps the ranges it had before.
  if (count < 1) return;
  firstWlen = lastWlen = wavelengths[0];
  valueMin = valueMax = values[0];
  for (int i = 0; i < count; ++i) {
    if (wavelengths[i] < firstWlen) firstWlen = wavelengths[i];
    if (wavelengths[i] > lastWlen) lastWlen = wavelengths[i];
    // The skip comes after the wavelength comparisons, so a sample with a zero or negative value
    // still widens the wavelength range.
    if (values[i] <= 0.0) continue;
    if (values[i] < valueMin) valueMin = values[i];
    if (values[i] > valueMax) valueMax = values[i];
  }
}

// Averages the region's bands, feeds the means to the correction library and copies its output
// into a new spectrum. The region is handed over before any check, so the failure path has only
// the statistics and the spectrum to release, and the caller must not free the region itself.
AtcorSpectrum* AtcorSpectrum::CreateAtcorSpectrum(AtcorLib* lib, TYRNHYDataSet* dataSet, HYROI* roi) {
  auto* s = new AtcorSpectrum();
  s->SetROI(roi);
  AtcorLibRecord* record = lib ? lib->GetRecord() : nullptr;
  // Zeroed because the release below also runs when the statistics were never computed.
  HYBandStats stats{};
  if (!record || !dataSet || !roi || dataSet->ComputeBandStats(roi, nullptr, 0, &stats) != 0 || !stats.pMean) {
    HYFreeMembsBandStats(&stats);
    s->DestroyNow();
    return nullptr;
  }
  // The buffer follows the band count of the record, not that of the statistics. With 6 input
  // bands and 4 means, the last two entries stay 0; surplus means are dropped.
  const int bands = record->inputBandCount > 0 ? record->inputBandCount : 0;
  std::vector<float> means(static_cast<size_t>(bands), 0.0f);
  for (int i = 0; i < bands && i < static_cast<int>(stats.pMean->dim); ++i) {
    means[static_cast<size_t>(i)] = static_cast<float>(stats.pMean->ve[i]);
    ::DebugOver(2, "RANGES:CreateAtcorSpectrum() Means %d. Mean %lf\n", i, stats.pMean->ve[i]);
  }
  HYFreeMembsBandStats(&stats);
  // The record borrows the vector's storage, so the vector must stay alive and unchanged in size
  // until the library call returns.
  record->inputMeans = means.data();
  record->regionXOffset = roi->nXOff;
  record->regionYOffset = roi->nYOff;
  record->regionXSize = roi->nXSize;
  if (record->mode == 1)
    lib->Spectrum();
  else
    lib->Spectrum3();
  // The means live only as long as this call: the record keeps no pointer
  // to them.
  record->inputMeans = nullptr;
  // Without both output arrays and a positive count, n is 0 and the caller gets an empty spectrum
  // rather than null.
  const int n = record->outputWavelengths && record->outputValues && record->outputCount > 0 ? record->outputCount : 0;
  std::vector<float> wavelengthsNm(static_cast<size_t>(n));
  std::vector<double> valuesOut(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The library delivers micrometres and the spectrum holds nanometres: 0.55 becomes 550.
    wavelengthsNm[static_cast<size_t>(i)] = record->outputWavelengths[i] * 1000.0f;
    valuesOut[static_cast<size_t>(i)] = record->outputValues[i];
  }
  s->SetSamples(n, wavelengthsNm.data(), valuesOut.data());
  s->ComputeRanges();
  if (record->temperatureCount > 0) s->SetTemperature(record->temperature);
  return s;
}

// ---- hyperspectral spectra ----

TYRNHYSpectrum::TYRNHYSpectrum(const HYSTSchema* schema) {
  mcRegisterTYRNClass("TYRNHYSpectrum", "TYRNObject", nullptr);
  // The record may still be null after this, so the methods below test spec before they use it.
  IMPTrapCallHere([&] { spec = HYCreateSpec(schema); });
  visible = 1;
}

TYRNHYSpectrum::~TYRNHYSpectrum() { HYFreeSpec(spec); }

TYRNHYSpectrum* TYRNHYSpectrum::CreateSpectrumFromShape(GDBLayer_t* layer, int shapeId, const HYSTSchema* schema) {
  auto* s = new TYRNHYSpectrum(schema);
  // The status starts as a failure, so a missing record or a call that doesn't complete ends in
  // the cleanup branch.
  int status = 1;
  if (s->spec) IMPTrapCallHere([&] { status = HYEvalSpecFromShape(layer, shapeId, schema, s->spec); });
  if (status != 0) {
    s->DestroyNow();
    return nullptr;
  }
  s->shapeId = shapeId;
  s->fromImage = 0;
  s->ComputeRanges();
  return s;
}

// Owns roi from the moment of the call, whatever the outcome: it's either attached to the new
// spectrum or freed here. Callers must not use it after a null result.
TYRNHYSpectrum* TYRNHYSpectrum::CreateSpectrumFromDataSet(TYRNHYDataSet* dataSet, HYROI* roi, int level,
                                                          const int* channels, int count) {
  ::DebugOver(0, "TYRNHYSpectrum::CreateSpectrumFromDataSet()\n");
  if (!dataSet) {
    HYFreeROI(roi);
    return nullptr;
  }
  int bands = 0;
  int* list = nullptr;
  dataSet->PickBands(nullptr, 0, count, channels, &bands, &list);
  HYSampDesc desc{1, 1, bands, list};
  HYSTSchema* schema = dataSet->SelectBands(channels, count);
  auto* s = schema ? new TYRNHYSpectrum(schema) : nullptr;
  // The schema is needed only while the spectrum is constructed and is released on success and
  // failure alike.
  HYFreeSTSchema(schema);
  int status = 1;
  if (s && s->spec) {
    s->SetROI(roi);
    // Clearing the local pointer marks the region as handed over; otherwise the HYFreeROI below
    // would free a region the spectrum owns.
    roi = nullptr;
    IMPTrapCallHere([&] { status = HYEvalSpecFromDataSet(dataSet->GetDataSet(), level, &desc, s->spec); });
  }
  // desc points into this list, so it can be freed only after the evaluation.
  std::free(list);
  HYFreeROI(roi);
  // The status is still 1 when no spectrum or record could be made, so past this block s is not
  // null.
  if (status != 0) {
    if (s) s->DestroyNow();
    return nullptr;
  }
  s->shapeId = 0;
  s->fromImage = 1;
  s->ComputeRanges();
  return s;
}

const char* TYRNHYSpectrum::GetSpectrumName() const { return spec ? spec->szTarget : nullptr; }

void TYRNHYSpectrum::SetSpectrumName(const char* text) {
  if (!spec) return;
  // The old name goes first, so text must not be the pointer GetSpectrumName returned.
  std::free(spec->szTarget);
  spec->szTarget = IMPCopyText(text);
}

// The caller provides room for GetCount() values. Without a record the count is 0 and nothing is
// written.
void TYRNHYSpectrum::GetValues(double* out) const {
  for (int i = 0; i < GetCount(); ++i) out[i] = spec->pMeas->ve[i];
}

int TYRNHYSpectrum::GetCount() const { return spec ? spec->nNumMeasVals : 0; }

// The caller gives the region up in every case: without a record it's freed at once. Otherwise it
// replaces the whole list of regions by a single one, or by none when null.
void TYRNHYSpectrum::SetROI(HYROI* roi) {
  if (!spec) return HYFreeROI(roi);
  if (spec->paROI == roi) return;
  HYFreeROIList(spec->paROI, spec->nNumROIs);
  spec->paROI = roi;
  spec->nNumROIs = roi ? 1 : 0;
}

HYROI* TYRNHYSpectrum::GetROI() const { return spec ? spec->paROI : nullptr; }

double TYRNHYSpectrum::GetBandEntry(int index) const {
  return index >= 0 && index < GetCount() ? spec->pMeas->ve[index] : -1.0;
}

int TYRNHYSpectrum::FindBand(float wavelength) const {
  return spec ? TYRNSpectrumFindBand(spec->pafWlen, spec->nNumMeasVals, wavelength) : -1;
}

// Answers the measured value for a plottable band and bridges a skipped band linearly between its
// nearest plottable neighbours. Any other quality, or a record without qualities, answers -1.
double TYRNHYSpectrum::GetValueAt(float wavelength) const {
  const int i = FindBand(wavelength);
  if (i < 0 || !spec->peBandQual) return -1.0;
  const int32_t* q = spec->peBandQual;
  const double* v = spec->pMeas->ve;
  const float* w = spec->pafWlen;
  if (q[i] == HY_BQ_PLOT) return v[i];
  if (q[i] != HY_BQ_SKIP) return -1.0;
  // Take plottable bands 400 (value 10) and 420 (value 30) around a skipped 410. Wavelength 412
  // finds band 1, the searches stop at hi = 2 and lo = 0, and the result is 10 + 20 / 20 * 12 =
  // 22.
  int hi = i, lo = i;
  while (hi < spec->nNumMeasVals && q[hi] != HY_BQ_PLOT) ++hi;
  while (lo >= 0 && q[lo] != HY_BQ_PLOT) --lo;
  // A skipped band with no plottable band on one side is not extrapolated. Equal wavelengths are
  // refused because the slope would divide by zero.
  if (hi >= spec->nNumMeasVals || lo < 0 || w[hi] == w[lo]) return -1.0;
  return v[lo] + (v[hi] - v[lo]) / (w[hi] - w[lo]) * (wavelength - w[lo]);
}

void TYRNHYSpectrum::ComputeRanges() {
  const int n = GetCount();
  if (n < 1) return;
  // The outer limits are simply the first and last entries, which presumes ascending wavelengths;
  // validMin and validMax are compared band by band.
  firstWlen = spec->pafWlen[0];
  lastWlen = spec->pafWlen[n - 1];
  const int32_t* q = spec->peBandQual;
  const double* v = spec->pMeas->ve;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    // Quality flags, when present, decide alone and the sign of the value doesn't matter. Without
    // them the first accepted value may be 0 but later ones must be positive: 0, 5, 3 gives the
    // range 0 to 5, while 5, 0, 3 gives 3 to 5.
    const bool valid = q ? GoodQuality(q[i]) : (any ? v[i] > 0.0 : v[i] >= 0.0);
    if (!valid) continue;
    const float w = spec->pafWlen[i];
    if (!any) {
      valueMin = valueMax = v[i];
      validMin = validMax = w;
      any = true;
      continue;
    }
    if (v[i] < valueMin) valueMin = v[i];
    if (v[i] > valueMax) valueMax = v[i];
    if (w < validMin) validMin = w;
    if (w > validMax) validMax = w;
  }
  // With no valid band the value range and the valid wavelengths become -1, while firstWlen and
  // lastWlen keep the real ends.
  if (!any) {
    valueMin = valueMax = -1.0;
    validMin = validMax = -1.0f;
  }
}

const char* TYRNHYSpectrum::GetSourceFile() const { return spec ? spec->szSourceFile : nullptr; }

void TYRNHYSpectrum::SetROIFile(const char* file) {
  if (!spec) return;
  std::free(spec->szROIFile);
  spec->szROIFile = IMPCopyText(file);
}

const int32_t* TYRNHYSpectrum::GetBandQuality() const { return spec ? spec->peBandQual : nullptr; }

void TYRNHYSpectrum::GetWavelengths(float* out) const {
  for (int i = 0; i < GetCount(); ++i) out[i] = spec->pafWlen[i];
}

const float* TYRNHYSpectrum::GetWavelengthsRef() const { return spec ? spec->pafWlen : nullptr; }

int TYRNHYSpectrum::AddToLayer(GDBLayer_t* layer, const HYSTSchema* schema) const {
  // A spectrum without a record reports 1, the same as a call that doesn't complete.
  int status = 1;
  if (spec) IMPTrapCallHere([&] { status = HYAddShapeFromSpec(layer, schema, spec); });
  return status;
}

// ---- data sets ----

TYRNHYDataSet::TYRNHYDataSet(TYRNFile* file) : TYRNObject(nullptr, "TYRNHYDataSet") {
  mcRegisterTYRNClass("TYRNHYDataSet", "TYRNObject", nullptr);
  Init(file ? file->GetFilePointer() : nullptr, file ? file->GetFilename() : nullptr);
}

TYRNHYDataSet::TYRNHYDataSet(FILE* handle, const char* fileName) : TYRNObject(nullptr, "TYRNHYDataSet") {
  mcRegisterTYRNClass("TYRNHYDataSet", "TYRNObject", nullptr);
  Init(handle, fileName);
}

// Both constructors end here. The handle is borrowed, and without one the metadata is not read and
// the channel count is 0.
void TYRNHYDataSet::Init(FILE* handle, const char* fileName) {
  dataSet = static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet)));
  if (!dataSet) return;
  dataSet->szFileName = IMPCopyText(fileName ? fileName : "");
  dataSet->GDBFile = handle;
  if (handle) IMPTrapCallHere([&] { HYReadMetadata(dataSet); });
  hasBandResponses = 1;
  channelCount = handle ? GDBChanNum(handle) : 0;
  // The first response stands for the whole table. If it's missing or unknown, dummy responses are
  // filled in, but hasBandResponses stays 0 so that they can be told from real ones. A missing
  // table is allocated first, zeroed and sized by the band count.
  if (!dataSet->Sensor.pBandResp || dataSet->Sensor.pBandResp[0].eRespType == HY_RT_UNKNOWN) {
    hasBandResponses = 0;
    if (!dataSet->Sensor.pBandResp && dataSet->Sensor.nNumBands > 0)
      dataSet->Sensor.pBandResp =
          static_cast<HYBandResp*>(std::calloc(static_cast<size_t>(dataSet->Sensor.nNumBands), sizeof(HYBandResp)));
    IMPTrapCallHere([&] { HYDummyBandResp(dataSet); });
  }
}

TYRNHYDataSet::~TYRNHYDataSet() {
  DebugOver(0, "TYRNHYDataSet::~TYRNHYDataSet()\n");
  // The handle is the file object's; the record only borrowed it.
  if (dataSet) dataSet->GDBFile = nullptr;
  HYFree(dataSet);
}

// Searches the centres of the band responses. A band whose type lies outside HY_RT_GAUSSIAN to
// HY_RT_CUSTOM ends the search, which relies on the order of those constants, and a wavelength
// beyond the last centre answers -1.
int TYRNHYDataSet::FindBand(float wavelength) const {
  const HYSensor& s = dataSet->Sensor;
  if (!s.pBandResp || s.nNumBands < 1 || s.pBandResp[0].eRespType == HY_RT_UNKNOWN) return -1;
  std::vector<float> centres(static_cast<size_t>(s.nNumBands));
  for (int i = 0; i < s.nNumBands; ++i) centres[i] = s.pBandResp[i].fCentre;
  auto stop = [&](int i) {
    return s.pBandResp[i].eRespType < HY_RT_GAUSSIAN || s.pBandResp[i].eRespType > HY_RT_CUSTOM;
  };
  return ScanBands(centres.data(), s.nNumBands, wavelength, stop, false);
}

int TYRNHYDataSet::FindChannel(float wavelength) const { return HYBandToChan(dataSet, FindBand(wavelength)); }

// Returns 0 on success. The caller frees the list in outBands with std::free.
int TYRNHYDataSet::PickBands(const float* interval, int useQuality, int count, const int* channels, int* outCount,
                             int** outBands) const {
  int status = 1;
  IMPTrapCallHere([&] { status = HYSelectBands(dataSet, interval, useQuality, count, channels, outCount, outBands); });
  return status;
}

// The caller releases the schema with HYFreeSTSchema; null means the selection or the conversion
// failed. A null channel array forces the count to 0, so a stray count is never passed with it.
HYSTSchema* TYRNHYDataSet::SelectBands(const int* channels, int count) const {
  int bands = 0;
  int* list = nullptr;
  HYSTSchema* schema = nullptr;
  if (PickBands(nullptr, 0, channels ? count : 0, channels, &bands, &list) == 0)
    IMPTrapCallHere([&] { schema = HYSTSchemaFromProfile(&dataSet->Sensor, list, bands, 1); });
  std::free(list);
  return schema;
}

// Returns 0 on success. The members of stats may be allocated even when the evaluation then fails,
// so the caller releases them with HYFreeMembsBandStats after a failure too, as
// CreateAtcorSpectrum does.
int TYRNHYDataSet::ComputeBandStats(const HYROI* roi, const int* channels, int count, HYBandStats* stats) const {
  int bands = 0;
  int* list = nullptr;
  if (PickBands(nullptr, 0, channels ? count : 0, channels, &bands, &list) != 0 || bands < 1) {
    std::free(list);
    return 1;
  }
  HYSampDesc desc{1, 1, bands, list};
  int status = 1;
  IMPTrapCallHere([&] {
    if (HYAllocMembsBandStats(stats, HY_BS_MEAN | HY_BS_SD | HY_BS_COV, bands) == 0)
      status = HYEvalBandStats(dataSet, 0, &desc, roi, stats);
  });
  std::free(list);
  return status;
}

// ---- spectral library files ----

TYRNSpecFile::TYRNSpecFile(FILE* fp) : TYRNObject(nullptr, "TYRNSpecFile"), handle(fp) {
  mcRegisterTYRNClass("TYRNSpecFile", "TYRNObject", nullptr);
  if (!fp) return;
  // Layer, schema and spectra build on each other, so a failed step ends the loading and leaves
  // the file object without spectra.
  IMPTrapCallHere([&] { layer = HYReadSpectraLayer(fp); });
  if (!layer) return;
  IMPTrapCallHere([&] { schema = HYSTSchemaFromLayer(layer); });
  if (!schema) return;
  // A shape that yields no spectrum is passed over and not counted. Positions in the list can
  // therefore differ from shape ids; each spectrum carries its own in shapeId.
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
    if (TYRNHYSpectrum* s = TYRNHYSpectrum::CreateSpectrumFromShape(layer, id, schema)) {
      spectra.Add(s);
      ++count;
    }
}

TYRNSpecFile::~TYRNSpecFile() { HYFreeSTSchema(schema); }

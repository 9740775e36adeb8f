// The program's spectra and spectral data sets: the spectrum classes the
// spectral plot and the spectrum graph draw (an image region's spectrum
// through the hyperspectral library, an atmospheric-correction spectrum,
// a spectral library's record), an image file wrapped as a hyperspectral
// data set, and the reader of spectral library files.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "spekra/hydatset.h"
#include "spekra/hyspec.h"
#include "spekra/hystats.h"

class TYRNFile;
struct GDBLayer_t;

// The band of a wavelength among ascending wavelengths, compared in whole
// thousandths: an equal band, else the nearer of the two around it (the
// upper on a tie); above the last band the last one, below the first -1;
// with fewer than two bands -1.
ZYQ_API int TYRNSpectrumFindBand(const float* wavelengths, int count, float wavelength);

class ZYQ_API TYRNBaseSpectrum : public TYRNObject {
 public:
  TYRNBaseSpectrum();
  const char* GetClassName() const override { return "TYRNBaseSpectrum"; }

  // The spectrum's own name (its target), not the object's.
  virtual const char* GetSpectrumName() const = 0;
  virtual void SetSpectrumName(const char* text) = 0;
  virtual void GetValues(double* out) const = 0;
  virtual int GetCount() const = 0;
  // Takes the region; the one before is freed.
  virtual void SetROI(HYROI* roi) = 0;
  virtual HYROI* GetROI() const = 0;
  virtual double GetBandEntry(int index) const = 0;
  // -1.0 where the spectrum has no value.
  virtual double GetValueAt(float wavelength) const = 0;
  virtual int FindBand(float wavelength) const = 0;
  virtual void ComputeRanges() = 0;
  virtual void Reset();

  void SetColor(const XOMColor& c) { colour.SetRGB(c.GetRed(), c.GetGreen(), c.GetBlue()); }
  const XOMColor& GetColor() const { return colour; }
  int IsVisible() const { return visible; }
  void SetVisible(int on) { visible = on; }
  int IsFromImage() const { return fromImage; }
  float GetFirstWavelength() const { return firstWlen; }
  float GetLastWavelength() const { return lastWlen; }
  double GetValueMin() const { return valueMin; }
  double GetValueMax() const { return valueMax; }

 protected:
  XOMColor colour;
  int visible = 1;
  int fromImage = 0;
  float firstWlen = 0.0f, lastWlen = 0.0f;
  double valueMin = 0.0, valueMax = 0.0;
};

class AtcorLib;
class TYRNHYDataSet;

class ZYQ_API AtcorSpectrum : public TYRNBaseSpectrum {
 public:
  AtcorSpectrum();
  ~AtcorSpectrum() override;
  const char* GetClassName() const override { return "AtcorSpectrum"; }

  const char* GetSpectrumName() const override { return name; }
  void SetSpectrumName(const char* text) override;
  void GetValues(double* out) const override;
  int GetCount() const override { return count; }
  void SetROI(HYROI* roi) override;
  HYROI* GetROI() const override { return region; }
  double GetBandEntry(int index) const override;
  double GetValueAt(float wavelength) const override;
  int FindBand(float wavelength) const override;
  void ComputeRanges() override;
  void Reset() override;
  virtual void GetWavelengths(float* out) const;

  // The spectrum the atmospheric-correction library computes from the mean
  // of the region (which it then owns) over every band; null without the
  // library's record or the region's statistics.
  static AtcorSpectrum* CreateAtcorSpectrum(AtcorLib* lib, TYRNHYDataSet* dataSet, HYROI* roi);
  // Takes copies of the samples (nanometres).
  void SetSamples(int n, const float* wavelengthsNm, const double* valuesIn);
  int HasTemperature() const { return hasTemperature; }
  float GetTemperature() const { return temperature; }
  void SetTemperature(float celsius) {
    hasTemperature = 1;
    temperature = celsius;
  }

 private:
  void FreeSamples();
  char* name = nullptr;
  int count = 0;
  float* wavelengths = nullptr;
  double* values = nullptr;
  HYROI* region = nullptr;
  int hasTemperature = 0;
  float temperature = 0.0f;
};

class ZYQ_API TYRNHYSpectrum : public TYRNBaseSpectrum {
 public:
  // The record is made for the schema; GetSpec() is null when the library
  // could not make it.
  explicit TYRNHYSpectrum(const HYSTSchema* schema);
  ~TYRNHYSpectrum() override;
  const char* GetClassName() const override { return "TYRNHYSpectrum"; }

  // The spectrum of a spectra layer's shape, or null.
  static TYRNHYSpectrum* CreateSpectrumFromShape(GDBLayer_t* layer, int shapeId, const HYSTSchema* schema);
  // The mean spectrum of the region (which it then owns) over the listed
  // channels at the transform level, or null.
  static TYRNHYSpectrum* CreateSpectrumFromDataSet(TYRNHYDataSet* dataSet, HYROI* roi, int level, const int* channels,
                                                   int count);

  const char* GetSpectrumName() const override;
  void SetSpectrumName(const char* text) override;
  void GetValues(double* out) const override;
  int GetCount() const override;
  void SetROI(HYROI* roi) override;
  HYROI* GetROI() const override;
  double GetBandEntry(int index) const override;
  double GetValueAt(float wavelength) const override;
  int FindBand(float wavelength) const override;
  void ComputeRanges() override;

  const char* GetSourceFile() const;
  void SetROIFile(const char* file);
  const int32_t* GetBandQuality() const;
  void GetWavelengths(float* out) const;
  const float* GetWavelengthsRef() const;
  // Appends the spectrum to the spectra layer as one record; 0 on success.
  int AddToLayer(GDBLayer_t* layer, const HYSTSchema* schema) const;
  HYSpec* GetSpec() const { return spec; }
  int GetShapeId() const { return shapeId; }
  float GetValidWavelengthMin() const { return validMin; }
  float GetValidWavelengthMax() const { return validMax; }

 private:
  HYSpec* spec = nullptr;
  int shapeId = 0;
  float validMin = -1.0f, validMax = -1.0f;
};

class ZYQ_API TYRNHYDataSet : public TYRNObject {
 public:
  // Reads the file's hyperspectral metadata; without band responses it
  // takes box responses at 1, 2, 3, ...
  explicit TYRNHYDataSet(TYRNFile* file);
  // The same for an open handle of a file of that name.
  TYRNHYDataSet(FILE* handle, const char* fileName);
  ~TYRNHYDataSet() override;
  const char* GetClassName() const override { return "TYRNHYDataSet"; }

  HYDataSet* GetDataSet() const { return dataSet; }
  int HasBandResponses() const { return hasBandResponses; }
  int GetChannelCount() const { return channelCount; }
  // The band of the centre wavelength, or -1 (also above the last band).
  int FindBand(float wavelength) const;
  int FindChannel(float wavelength) const;
  // A schema with quality fields for the bands of the listed channels
  // (every band with a null list), freed with HYFreeSTSchema.
  HYSTSchema* SelectBands(const int* channels, int count) const;
  int PickBands(const float* interval, int useQuality, int channelCount, const int* channels, int* outCount,
                int** outBands) const;
  // Mean, deviation and covariance over the region at level 0.
  int ComputeBandStats(const HYROI* roi, const int* channels, int count, HYBandStats* stats) const;
  int BandToChan(int band) const { return HYBandToChan(dataSet, band); }
  int ChanToBand(int channel) const { return HYChanToBand(dataSet, channel); }
  char** RadTransDescList() const { return HYRadTransDescList(dataSet); }
  int RefreshMetadata() { return HYRefreshMetadata(dataSet); }

 private:
  void Init(FILE* handle, const char* fileName);
  HYDataSet* dataSet = nullptr;
  int hasBandResponses = 0;
  int channelCount = 0;
};

class ZYQ_API TYRNSpecFile : public TYRNObject {
 public:
  // The spectra of the file's first spectra layer; none without one.
  explicit TYRNSpecFile(FILE* handle);
  ~TYRNSpecFile() override;
  const char* GetClassName() const override { return "TYRNSpecFile"; }

  // Not owning: whoever takes the spectra owns them.
  XOMArray* GetSpectra() { return &spectra; }
  int GetCount() const { return count; }
  GDBLayer_t* GetLayer() const { return layer; }
  const HYSTSchema* GetSchema() const { return schema; }

 private:
  FILE* handle;
  GDBLayer_t* layer = nullptr;
  XOMArray spectra;
  int count = 0;
  HYSTSchema* schema = nullptr;
};

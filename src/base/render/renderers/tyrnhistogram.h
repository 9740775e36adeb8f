// Histograms of raster pixels: values counted into equal-width bins, with
// the value statistics (count, minimum, maximum, sum, mean, standard
// deviation by a running M2) and the bin statistics (smallest and largest
// count, mode, median, first and last non-empty bin, percent tails,
// cumulative distribution) that contrast stretches and the statistics tools
// are built on.
//
// A raster layer keeps the exact histogram of its whole channel as its
// child "ActualHistogram", stored in the channel's metadata under
// "Histogram_" keys so that reopening the file does not read every pixel
// again; a histogram of a tile layer of no raster layer is an
// "ApproxHistogram".
//
// Counts are 64-bit: a large channel holds more pixels than an int counts.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <vector>

#include "base/render/objects/tyrnobject.h"

struct TYRNRasterServiceHooks;

class TYRNEnhancement;
class TYRNLayer;
class TYRNLUT;
class TYRNRasterLayer;
class TYRNTile;
class TYRNTileLayer;
class TransparencyNoDataValueIF;
class XOMRect;

// The bin statistics of a range of bins (end exclusive).
struct ZYQ_API TYRNHistoStats {
  int64_t minCount = 0;
  int minCountBin = 0;
  int64_t maxCount = 0;
  int maxCountBin = 0;
  int firstNonEmptyBin = 0;
  int lastNonEmptyBin = 0;
  double median = 0;
  int64_t total = 0;
  int rangeStart = 0;
  int rangeEnd = 0;
};

class ZYQ_API TYRNHistogram : public TYRNObject {
 public:
  typedef int (*ProgressFunc)(double fraction, const char* text, void* data);
  // Turns the sample at a position of a buffer into a value.
  typedef double (*ValueReader)(const void* buffer, int64_t position);

  // Not configured: ConfigureBinning must follow.
  TYRNHistogram(TYRNObject* parent, const char* name, int dataType, int clamp);
  TYRNHistogram(TYRNObject* parent, const char* name, int dataType, int binCount, double firstBin, double binWidth,
                int clamp);
  // Explicit boundaries are kept but not used (bins stay equal-width; the
  // first bin and width are not set).
  TYRNHistogram(TYRNObject* parent, const char* name, int dataType, int binCount, double* boundaries, int clamp);
  // A copy of other (data type -1 without one).
  TYRNHistogram(TYRNObject* parent, TYRNHistogram* other, const char* name);
  ~TYRNHistogram() override;
  const char* GetClassName() const override { return "TYRNHistogram"; }

  // The readers of the sample types: 8-bit, 16-bit signed and unsigned,
  // 32-bit real, and one bit (bit 7 of each byte first).
  static double ReadByte(const void* buffer, int64_t position);
  static double ReadInt16(const void* buffer, int64_t position);
  static double ReadUInt16(const void* buffer, int64_t position);
  static double ReadFloat(const void* buffer, int64_t position);
  static double ReadBit(const void* buffer, int64_t position);

  // ---- building ----
  // Bins by the layer's data type; the bin range of 32-bit reals is the
  // range of the values over the rectangle (null: the whole layer), or
  // over the whole channel read from its file when the layer belongs to a
  // raster layer without edits there.
  void ConfigureBinning(TYRNTileLayer* layer, const XOMRect* rect);
  // 1 counted; 0 not configured, stopped by the progress function (the
  // columns of tiles done stay counted) or a trapped error.
  int GenerateHistogram(TYRNTileLayer* layer, const XOMRect* rect, ProgressFunc progress, void* data,
                        TYRNTileLayer* classLayer, int classValue, int useTransparency);
  // Counts the channel straight from its file, in strips of whole rows;
  // the progress function is not called. 1 counted or read from the
  // metadata; 0 without a layer, not configured, or a trapped error.
  int GenerateRawHistogram(TYRNRasterLayer* layer, const XOMRect* rect, ProgressFunc progress, void* data);
  // A new histogram of the layer (the caller destroys it), null when none
  // could be made.
  static TYRNHistogram* TileHistogram(TYRNTileLayer* layer, const XOMRect* rect, int clamp, ProgressFunc progress,
                                      void* data, int useTransparency);
  static TYRNHistogram* TileHistogram(TYRNTileLayer* layer, const XOMRect* rect, int clamp, int binCount,
                                      double firstBin, double binWidth, ProgressFunc progress, void* data,
                                      int useTransparency);

  // Counts the rectangle of a buffer (position y * rowLength + x; the
  // mask, when given, has one bit per position). A pixel whose mask bit is
  // clear is still counted when the object calls it transparent; values
  // within 1e-9 of the no-data value are not counted.
  void AnalyzeMoreData(const void* buffer, const XOMRect* rect, int rowLength, int dataType, ValueReader reader,
                       const unsigned char* mask, const TransparencyNoDataValueIF* object);
  void AnalyzeMoreData(const void* buffer, const XOMRect* rect, int rowLength, int dataType, ValueReader reader,
                       const unsigned char* mask, double noData);
  // The rectangle is in tile pixels; the layer's no-data value is skipped.
  void AnalyzeMoreData(TYRNTile* tile, const XOMRect* rect);
  // Only the pixels whose 8-bit class value is classValue.
  void AnalyzeMoreDataUnder(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue);
  void AnalyzeMoreDataUnderByte(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue);
  void AnalyzeMoreDataUnder16Signed(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue);
  void AnalyzeMoreDataUnder16Unsigned(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue);
  void AnalyzeMoreDataUnderFloat(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue);
  // Per-bin maximum of the counts. 0 and nothing changed unless both have
  // the data type and this one has no bins yet or the same binning.
  int Combine(TYRNHistogram* other);
  // Empties the bins, keeps the binning; sends JDataInvalidatedEvent.
  void Invalidate();
  void ComputeStandardDevAndMean();

  // ---- reading ----
  const int64_t* GetDataRef() const { return bins.empty() ? nullptr : bins.data(); }
  int GetBinCount() const { return binCount; }
  double GetFirstBin() const { return firstBin; }
  double GetBinWidth() const { return binWidth; }
  int GetDataType() const { return dataType; }
  double GetMaxDataValue() const { return maximum; }
  double GetMinDataValue() const { return minimum; }
  int64_t GetTotalPixelCount() const { return pixelCount; }
  double GetMean() const { return mean; }
  double GetStandardDeviation() const { return standardDeviation; }
  double GetSum() const { return sum; }
  int HasData() const { return hasData; }
  int IsStored() const { return stored; }
  int IsConfigured() const { return configured; }

  // end 0 or less: the bin count.
  const TYRNHistoStats& GetStatisticsRef(int start, int end);
  // Counts, not pixel values.
  int64_t GetMinValue();
  int64_t GetMaxValue();
  double GetMedian();
  double GetMode();
  // The bins at which percent of the pixels of bins start .. end - 1 lie
  // to the left and to the right.
  void GetPercentTails(int percent, int* left, int* right, int start, int end);
  // A new array of running sums (the caller delete[]s it).
  int64_t* GetCumulativeDistribution(int64_t* total);
  double BinToValue(int bin) const { return firstBin + bin * binWidth; }
  int ValueToBin(double value) const;
  // The upper edge of the last bin.
  double GetLastBin() const { return firstBin + binCount * binWidth; }
  // Explicit bin boundaries are not supported.
  void SetRanges(int, const double*) {}
  void SetRanges(double, double) {}
  int FindBin(double) const { return -1; }
  int FindBin(int) const { return -1; }

  // ---- metadata of the layer's channel ----
  // Nothing when stored already or without data; 0 when a write failed.
  int WriteToMetaData(TYRNLayer* layer);
  // 1 read; 0 with the histogram unchanged when the layer has unsaved
  // changes, an entry is missing or malformed, or (actualOnly) the status
  // is not "ActualHistogram".
  int ReadFromMetaData(TYRNLayer* layer, int actualOnly);
  // Drops "Histogram_Status", which makes the stored histogram unreadable.
  void CleanUpMetaData(TYRNLayer* layer);

  // ---- contrast stretches ----
  TYRNLUT* ComputeEnhancement(const TYRNEnhancement& enhancement);
  // Fills lut (null: a new "EnhancementLUT" the caller owns) with the
  // stretch of bins left .. right onto lo .. hi.
  TYRNLUT* Enhance(int type, TYRNLUT* lut, int left, double lo, int right, double hi);

 private:
  // The bin a counted value goes to.
  int CountedBin(double value) const;
  void Init(int type, int clampFlag);
  void ResetStatistics();
  void StartCounting();
  // Counts one value that passed the no-data test.
  void Count(double value);
  // n pixels of one value at once; the same statistics as n calls of Count.
  void CountRepeated(double value, int64_t n);
  template <class Read, class Take>
  void CountRect(const XOMRect& r, int rowLength, Read read, Take take);
  // keep(value, mask bit) tells whether pixels of that value count.
  template <class Keep>
  void CountByteRect(const uint8_t* bytes, const XOMRect& r, int rowLength, const unsigned char* mask, Keep keep);
  // The samples of a 16-bit channel read as ints (offset makes the
  // lowest value 0), tallied per value into counts; out-of-range values
  // are counted at once when keep(value) says so.
  template <class Keep>
  void TallyShorts(const int32_t* values, size_t count, int offset, std::vector<int64_t>& counts, Keep keep);
  // Folds the per-value tallies into the bins and statistics.
  template <class Keep>
  void CountTallies(const std::vector<int64_t>& counts, int offset, Keep keep);
  // Counts the 32-bit reals not within 1e-9 of noData.
  void CountReals(const float* values, size_t count, double noData);
  // Adds n counted values to the statistics other than the sum, as n calls
  // of Count would up to rounding.
  void MergeGroup(const double* values, size_t n);
  template <class T>
  void CountUnder(TYRNTile* tile, TYRNTile* classTile, const XOMRect* rect, int classValue);
  void MarkCounted();
  // The 32-bit real range of the layer over the rectangle.
  void FindRealRange(TYRNTileLayer* layer, const XOMRect* rect, double* lo, double* hi);

  int hasData = 0;
  int stored = 0;
  int binCount = 0;
  double firstBin = 0;
  double binWidth = 0;
  std::vector<int64_t> bins;
  int dataType = -1;
  int clamp = 0;
  int stale = 1;
  TYRNHistoStats* stats = nullptr;
  int firstValue = 1;
  double maximum = 0;
  double minimum = 0;
  int64_t pixelCount = 0;
  double mean = 0;
  double standardDeviation = 0;
  double sum = 0;
  double m2 = 0;
  double runningMean = 0;
  int configured = 0;
};

// Fills the histogram services of the raster layers (TYRNRenderersInitLayer
// installs the table).
void TYRNFillHistogramHooks(TYRNRasterServiceHooks& hooks);
// The same into the installed table; the other services stay as they are.
void TYRNInstallHistogramHooks();

// The program's spectra: band lookups by wavelength, values through
// interpolated bands, drawing ranges, spectra from image regions and from
// spectral library files, and the data-set wrapper's band lookups.
#include "cv/classification/tyrnspectrum.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "cv/rastertools/atcorlib.h"
#include "rastertools/hazefixinstall.h"
#include "spectrumfixture.h"
#include "spekra/hywinex.h"
#include "testsupport.h"

namespace tyrnspectrum_test {

using spectrumfixture::SchemaOf;

// A spectrum of the values and qualities at the wavelengths.
TYRNHYSpectrum* Spectrum(std::vector<float> w, std::vector<double> v, std::vector<int> q) {
  HYSTSchema* schema = SchemaOf(w);
  auto* s = new TYRNHYSpectrum(schema);
  HYFreeSTSchema(schema);
  for (size_t i = 0; i < w.size(); ++i) {
    s->GetSpec()->pMeas->ve[i] = v[i];
    s->GetSpec()->peBandQual[i] = q[i];
  }
  s->ComputeRanges();
  return s;
}

TEST(TYRNSpectrumTest, BandLookupsByWavelength) {
  const float two[] = {450.0f, 460.0f};
  struct Case {
    float wavelength;
    int band;
  } cases[] = {{450.0004f, 0}, {455.0f, 1}, {454.0f, 0}, {459.9996f, 1}, {470.0f, 1}, {440.0f, -1}};
  for (const Case& c : cases) EXPECT_EQ(TYRNSpectrumFindBand(two, 2, c.wavelength), c.band) << c.wavelength;
  const float one[] = {450.0f};
  EXPECT_EQ(TYRNSpectrumFindBand(one, 1, 450.0f), -1);

  AtcorSpectrum atcor;
  const float w[] = {400, 500, 600};
  const double v[] = {0, 5, 3};
  atcor.SetSamples(3, w, v);
  atcor.ComputeRanges();
  // Non-positive values past the first do not enter the minimum.
  EXPECT_EQ(atcor.GetValueMin(), 0.0);
  EXPECT_EQ(atcor.GetValueMax(), 5.0);
  EXPECT_EQ(atcor.GetValueAt(590.0f), 3.0);
  EXPECT_EQ(atcor.GetValueAt(300.0f), -1.0);
  EXPECT_EQ(atcor.IsFromImage(), 1);
}

TEST(TYRNSpectrumTest, ValuesThroughInterpolatedBandsAndRanges) {
  TYRNHYSpectrum* s = Spectrum({500, 510, 520}, {10, 99, 30}, {HY_BQ_PLOT, HY_BQ_SKIP, HY_BQ_PLOT});
  ASSERT_NE(s->GetSpec(), nullptr);
  EXPECT_DOUBLE_EQ(s->GetValueAt(510.0f), 20.0);
  EXPECT_EQ(s->GetValueAt(500.0f), 10.0);
  EXPECT_FLOAT_EQ(s->GetValidWavelengthMin(), 500.0f);
  EXPECT_FLOAT_EQ(s->GetValidWavelengthMax(), 520.0f);
  EXPECT_EQ(s->GetValueMax(), 30.0);
  s->DestroyNow();
  // No good band above the interpolated one.
  TYRNHYSpectrum* t = Spectrum({500, 510, 520}, {10, 99, 30}, {HY_BQ_PLOT, HY_BQ_SKIP, HY_BQ_MASK});
  EXPECT_EQ(t->GetValueAt(510.0f), -1.0);
  EXPECT_EQ(t->GetValueAt(520.0f), -1.0);
  t->DestroyNow();
  TYRNHYSpectrum* none = Spectrum({500, 510}, {1, 2}, {HY_BQ_MASK, HY_BQ_SKIP});
  EXPECT_EQ(none->GetValueMin(), -1.0);
  EXPECT_EQ(none->GetValueMax(), -1.0);
  EXPECT_EQ(none->GetValidWavelengthMin(), -1.0f);
  EXPECT_EQ(none->GetValidWavelengthMax(), -1.0f);
  none->DestroyNow();
}

// A spectrum saved to a library layer comes back from the file through
// the spectral library reader.
TEST(TYRNSpectrumTest, LibraryFilesGiveTheirSpectra) {
  VectorRegister();
  TempDir dir;
  HYSTSchema* schema = SchemaOf({400, 500});
  GDBLayer_t* layer = HYCreateSpectraLayer(schema);
  ASSERT_NE(layer, nullptr);
  TYRNHYSpectrum* s = Spectrum({400, 500}, {0.25, 0.5}, {HY_BQ_PLOT, HY_BQ_PLOT});
  s->SetSpectrumName("Alunite");
  ASSERT_EQ(s->AddToLayer(layer, schema), 0);
  const std::string path = dir.file("lib.shp");
  ASSERT_EQ(HYWriteSpectraLayer(path.c_str(), layer, 65), 0);
  GDBClose(GDBLayer2fp(layer));
  HYFreeSTSchema(schema);
  s->DestroyNow();

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  auto* file = new TYRNSpecFile(fp);
  ASSERT_EQ(file->GetCount(), 1);
  auto* back = static_cast<TYRNHYSpectrum*>((*file->GetSpectra())[0]);
  EXPECT_STREQ(back->GetSpectrumName(), "Alunite");
  EXPECT_EQ(back->GetValueAt(500.0f), 0.5);
  EXPECT_EQ(back->IsFromImage(), 0);
  back->DestroyNow();
  file->DestroyNow();
  GDBClose(fp);
}

// A 4 x 2 image of two bands at 500 and 600 nm: the first band the
// column number, the second 10 everywhere.
void WriteTwoBandImage(const std::string& path) {
  HYDataSet* ds = static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet)));
  ds->szFileName = strdup(path.c_str());
  ds->nXSize = 4;
  ds->nYSize = 2;
  ds->Sensor.nNumBands = 2;
  ds->pBandRefs = static_cast<HYBandRef*>(std::calloc(2, sizeof(HYBandRef)));
  for (int i = 0; i < 2; ++i) ds->pBandRefs[i] = {1, -1, i + 1, GDB_CHAN_32R};
  ds->Sensor.pBandResp = static_cast<HYBandResp*>(std::calloc(2, sizeof(HYBandResp)));
  ds->Sensor.peBandQual = static_cast<int32_t*>(std::calloc(2, sizeof(int32_t)));
  for (int i = 0; i < 2; ++i) {
    ds->Sensor.pBandResp[i] = {HY_RT_GAUSSIAN, 500.0f + 100 * i, 0, 0, 10.0f, 0, 0, nullptr};
    ds->Sensor.peBandQual[i] = HY_BQ_PLOT;
  }
  HYMission& m = ds->Mission;
  m.nYear = m.nMonth = m.nDay = m.nHour = m.nMinute = m.nSecond = -1;
  ASSERT_EQ(HYCreate(ds), 0);
  HYWinEx w;
  HYInitWinEx(&w);
  w.nXSize = 4;
  w.nYSize = 2;
  w.SampDesc = {1, 1, 2, nullptr};
  ASSERT_EQ(HYAllocWinEx(&w), 0);
  w.SampDesc.panBandMap[0] = 0;
  w.SampDesc.panBandMap[1] = 1;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) {
      w.papafStart[y][x * 2] = static_cast<float>(x);
      w.papafStart[y][x * 2 + 1] = 10.0f;
    }
  ASSERT_EQ(HYWriteWinEx(ds, &w), 0);
  HYFreeWinEx(&w);
  ASSERT_EQ(HYClose(ds), 0);
}

// An image region's spectrum through the data-set wrapper, whose band
// lookup answers -1 beyond the last band.
TEST(TYRNSpectrumTest, SpectraOfImageRegions) {
  ImageRegister();
  TempDir dir;
  const std::string path = dir.file("img.pix");
  WriteTwoBandImage(path);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  auto* data = new TYRNHYDataSet(fp, path.c_str());
  EXPECT_EQ(data->HasBandResponses(), 1);
  EXPECT_EQ(data->GetChannelCount(), 2);
  EXPECT_EQ(data->FindBand(540.0f), 0);
  EXPECT_EQ(data->FindBand(700.0f), -1);
  EXPECT_EQ(data->FindChannel(600.0f), 2);
  HYROI* roi = HYCreateROI();
  *roi = {HY_ROI_RECTANGLE, 1, 0, 2, 2, nullptr, 0};
  TYRNHYSpectrum* s = TYRNHYSpectrum::CreateSpectrumFromDataSet(data, roi, 0, nullptr, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetCount(), 2);
  EXPECT_EQ(s->IsFromImage(), 1);
  EXPECT_DOUBLE_EQ(s->GetValueAt(500.0f), 1.5);
  EXPECT_DOUBLE_EQ(s->GetValueAt(600.0f), 10.0);
  EXPECT_EQ(s->GetROI(), roi);
  EXPECT_STREQ(s->GetSourceFile(), path.c_str());
  HYBandStats stats{};
  ASSERT_EQ(data->ComputeBandStats(nullptr, nullptr, 0, &stats), 0);
  EXPECT_DOUBLE_EQ(stats.pMean->ve[0], 1.5);
  HYFreeMembsBandStats(&stats);
  s->DestroyNow();
  data->DestroyNow();
  GDBClose(fp);
}

// The atmospheric-correction spectrum: the region's band means handed to
// the library's record with the region's place, the first or the second
// spectrum function by the record's mode, the answer in nanometres; no
// spectrum without the library.
void AtcorSpectrumOfRegion() {
  ImageRegister();
  TempDir dir;
  const std::string path = dir.file("img.pix");
  WriteTwoBandImage(path);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  auto* data = new TYRNHYDataSet(fp, path.c_str());
  AtcorLib lib;
  ASSERT_EQ(lib.IsLoaded(), 1) << lib.GetLoadError();
  AtcorLibRecord* record = lib.GetRecord();
  ASSERT_NE(record, nullptr);
  record->inputBandCount = 2;
  struct Case {
    int mode, temperatures;
    double factor;
  } cases[] = {{1, 0, 0.5}, {2, 1, 0.25}};
  for (const Case& c : cases) {
    record->mode = c.mode;
    record->temperatureCount = c.temperatures;
    record->temperature = 21.5f;
    HYROI* roi = HYCreateROI();
    *roi = {HY_ROI_RECTANGLE, 2, 1, 2, 1, nullptr, 0};
    AtcorSpectrum* s = AtcorSpectrum::CreateAtcorSpectrum(&lib, data, roi);
    ASSERT_NE(s, nullptr) << c.mode;
    EXPECT_EQ(s->GetROI(), roi);
    EXPECT_EQ(record->regionXOffset, 2);
    EXPECT_EQ(record->regionYOffset, 1);
    EXPECT_EQ(record->regionXSize, 2);
    EXPECT_EQ(record->inputMeans, nullptr) << "the record keeps no pointer to the freed means";
    ASSERT_EQ(s->GetCount(), 2);
    float w[2];
    double v[2];
    s->GetWavelengths(w);
    s->GetValues(v);
    // Columns 2 and 3: band means 2.5 and 10.
    EXPECT_FLOAT_EQ(w[0], 400.0f);
    EXPECT_FLOAT_EQ(w[1], 410.0f);
    EXPECT_DOUBLE_EQ(v[0], 2.5 * c.factor);
    EXPECT_DOUBLE_EQ(v[1], 10.0 * c.factor);
    EXPECT_EQ(s->HasTemperature(), c.temperatures);
    if (c.temperatures) EXPECT_EQ(s->GetTemperature(), 21.5f);
    s->DestroyNow();
  }
  const std::string calls = hazefixinstall::StubCalls();
  EXPECT_NE(calls.find("Spectrum:42;"), std::string::npos);
  EXPECT_NE(calls.find("Spectrum3:42;"), std::string::npos);
  data->DestroyNow();
  GDBClose(fp);
}

TEST(TYRNSpectrumTest, AtcorSpectrumFromTheLibrary) {
  hazefixinstall::WithInstalled(ZYQ_TEST_HAZEFIX, AtcorSpectrumOfRegion);
  // Without the library no spectrum is made, and the region is freed.
  hazefixinstall::WithInstalled(nullptr, [] {
    AtcorLib lib;
    HYROI* roi = HYCreateROI();
    EXPECT_EQ(AtcorSpectrum::CreateAtcorSpectrum(&lib, nullptr, roi), nullptr);
  });
}

}  // namespace tyrnspectrum_test

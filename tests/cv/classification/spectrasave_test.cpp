// Saving spectra: the library format a file name asks for, the band lists
// a range text names in channel and wavelength mode, a point region
// written as the full square about its centre, and a library that cannot
// be written failing the save.
#include "cv/classification/spectrasave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "cv/classification/tyrnspectrum.h"
#include "rastertools/spectralfixture.h"
#include "spectrumfixture.h"
#include "spekra/hyroi.h"
#include "testsupport.h"

namespace spectrasave_test {
namespace {

using namespace spectralfixture;

TEST(SpectraSave, TheFormatFollowsTheExtensionOfTheBaseName) {
  struct Case {
    const char* name;
    int format;
  } const cases[] = {{"lib.spl", 29},          {"lib.XLS", 153},          {"/data/lib.TXT", 73},      {"name.dat", 0},
                     {"/data/dir.txt/lib", 0}, {"C:\\lib.txt\\plain", 0}, {"C:\\spectra\\a.Txt", 73}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(SpectraLibraryFormat(c.name), c.format) << c.name;
  EXPECT_EQ(SpectraLibraryFormat(nullptr), 0);
}

TEST(SpectraSave, ChannelRangesAppendInOrderAndBadTokensAddNothing) {
  struct Case {
    const char* text;
    int capacity;
    std::vector<int> channels;
  } const cases[] = {
      {" 3 - 5 ,\t9\n", 16, {3, 4, 5, 9}},
      {"x1, 3--5, 2", 16, {2}},
      {"7-5", 16, {}},
      {"1-5", 2, {1, 2}},
      {",,4,", 16, {4}},
      {"", 16, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> out(static_cast<size_t>(c.capacity), -1);
    const int n = ParseSpectraRanges(c.text, 0, nullptr, out.data(), c.capacity);
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, c.channels) << "\"" << c.text << "\"";
  }
}

TEST(SpectraSave, WavelengthRangesTakeTheirBandsAndASingleWavelengthTheNearest) {
  TempDir dir;
  const std::string path = dir.file("cube.zyq");
  ASSERT_TRUE(MakeCube(path, true));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  auto* data = new TYRNHYDataSet(fp, path.c_str());
  // Centres at 400, 410, ... nm: channel c lies at 390 + 10 c.
  struct Case {
    const char* text;
    std::vector<int> channels;
  } const cases[] = {
      {"450-520, 600", {6, 7, 8, 9, 10, 11, 12, 13, 21}}, {"603", {21}}, {"600 - 600", {21}}, {"1-2-3, 411", {2}}};
  for (const Case& c : cases) {
    std::vector<int> out(kBands, -1);
    const int n = ParseSpectraRanges(c.text, 1, data, out.data(), kBands);
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, c.channels) << c.text;
  }
  data->DestroyNow();
  GDBClose(fp);
}

// A point region's offsets are its centre: its square is written whole,
// its segment recorded and named after the spectrum.
TEST(SpectraSave, APointRegionIsWrittenAsTheFullSquareAboutItsCentre) {
  TempDir dir;
  const std::string path = dir.file("cube.zyq");
  ASSERT_TRUE(MakeCube(path, true, 3));
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  auto* s = new AtcorSpectrum();
  s->SetSpectrumName("Image Sample (5, 6)");
  HYROI* roi = HYCreateROI();
  *roi = {HY_ROI_POINT, 5, 6, 3, 3, nullptr, 0};
  s->SetROI(roi);
  WriteSpectraRegions(fp, path.c_str(), {s});
  ASSERT_GT(roi->nBitmapSeg, 0);
  const int segment = roi->nBitmapSeg;
  std::vector<uint8_t> bits(static_cast<size_t>(HYROIBitmapBytes(kWidth, kHeight)));
  GDBBitmapIO(fp, 0, segment, 0, 0, kWidth, kHeight, bits.data(), kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int64_t bit = static_cast<int64_t>(y) * kWidth + x;
      const bool set = bits[static_cast<size_t>(bit / 8)] & (0x80u >> (bit % 8));
      EXPECT_EQ(set, x >= 4 && x <= 6 && y >= 5 && y <= 7) << x << "," << y;
    }
  s->DestroyNow();
  GDBClose(fp);
}

// The spreadsheet library goes through the spreadsheet link library: where
// that is missing the save fails and the program goes on; where it is there,
// GDAL's own reader lists one record per spectrum with the metadata fields.
TEST(SpectraSave, ASpreadsheetLibraryIsWrittenOrTheSaveFails) {
  TempDir dir;
  HYSTSchema* schema = spectrumfixture::SchemaOf({450.0f, 550.0f});
  std::vector<TYRNBaseSpectrum*> spectra;
  for (const char* name : {"Grass", "Soil"}) {
    auto* s = new TYRNHYSpectrum(schema);
    ASSERT_NE(s->GetSpec(), nullptr);
    s->SetSpectrumName(name);
    for (int i = 0; i < 2; ++i) {
      s->GetSpec()->pMeas->ve[i] = 10.0 * (i + 1);
      s->GetSpec()->peBandQual[i] = HY_BQ_PLOT;
    }
    spectra.push_back(s);
  }
  const std::string path = dir.file("lib.xls");
  const int saved = SaveSpectraLibrary(path.c_str(), schema, spectra);
  if (saved == 0) {
    int status = -1;
    const std::string listed = CommandOutput("ogrinfo -ro -al '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find("Feature Count: 2"), std::string::npos) << listed;
    for (const char* field : {"Target", "Quantity", "Source_File", "ROI_File", "ROI"})
      EXPECT_NE(listed.find(std::string(field) + ": "), std::string::npos) << field << "\n" << listed;
  } else {
    EXPECT_EQ(saved, 1);
  }
  // The program is still here to save the same spectra as a library of
  // its own format.
  EXPECT_EQ(SaveSpectraLibrary(dir.file("lib.spl").c_str(), schema, spectra), 0);
  for (TYRNBaseSpectrum* s : spectra) s->DestroyNow();
  HYFreeSTSchema(schema);
}

}  // namespace
}  // namespace spectrasave_test

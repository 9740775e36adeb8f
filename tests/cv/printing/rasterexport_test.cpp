// The raster export formats on the started program's sample map: the
// parameters of the panel's dots per inch, the JPEG quality field, the
// estimate texts, a bitmap read by outside readers, the export's view
// leaving nothing behind, and TIFF refused.
#include "cv/printing/rasterexport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/omxrst/mapscale.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/parent.h"

namespace rasterexport_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

// Returns null until the application exists, its project 0 exists and that project's view window
// is a TYRNViewWindow, so it can be polled during startup; dynamic_cast turns both a null and
// another window type into null.
TYRNViewWindow* Viewer() {
  TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

}  // namespace

TEST(RasterExportParams, LetterAt72DpiAndBandsOfAMillionPixels) {
  int pixels = 0, bandRows = 0, rows = 0;
  double bandMm = 0;
  // A width of 8.5 inches at 72 dpi is 612 pixels, but 616 is expected, the next multiple of 8;
  // the 11 inches of height give exactly 792 rows, with no such raise.
  ASSERT_EQ(ComputeOffsetParams(215.9, 279.4, 72, &pixels, &bandRows, &rows, &bandMm), 1);
  EXPECT_EQ(pixels, 616);
  EXPECT_EQ(rows, 792);
  // 4,000 by 1,000 pixels: four bands whose 250 rows are raised to 256.
  ASSERT_EQ(ComputeOffsetParams(4000 * 25.4 / 100, 1000 * 25.4 / 100, 100, &pixels, &bandRows, &rows, &bandMm), 1);
  // 4000 is already a multiple of 8, so the width stays as computed.
  EXPECT_EQ(pixels, 4000);
  EXPECT_EQ(bandRows, 256);
}

TEST(RasterExport, TheSampleMapAsABitmapAndTheFormatsFields) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", kSample));
    // Everything below uses the window, its map and its area without null checks, so the test
    // pumps until all three exist.
    ASSERT_TRUE(programstart::PumpUntil([] { return Viewer() && Viewer()->GetMap() && Viewer()->GetArea(); }));
    TYRNViewWindow* window = Viewer();

    auto* jpeg = new TKVExportJPEG(window->GetWorkingArea(), window);
    // Trailing letters, the values just outside 1 to 100 and an empty field must each be replaced
    // by 75.
    for (const char* typed : {"7a", "0", "101", ""}) {
      jpeg->GetCompressionField()->SetText(typed, 0);
      jpeg->CheckQuality();
      EXPECT_STREQ(jpeg->GetCompressionField()->GetText(), "75") << typed;
    }
    // A valid value other than 75 shows that CheckQuality keeps good input and does not simply
    // reset the field every time.
    jpeg->GetCompressionField()->SetText("30", 0);
    jpeg->CheckQuality();
    EXPECT_STREQ(jpeg->GetCompressionField()->GetText(), "30");
    const std::string picture = dir.file("sample.jpg");
    EXPECT_EQ(jpeg->Export(picture.c_str()), 1);
    const std::string jpegInfo = CommandOutput("gdalinfo " + ShellWord(picture));
    EXPECT_NE(jpegInfo.find("Driver: JPEG"), std::string::npos) << jpegInfo;
    EXPECT_NE(jpegInfo.find("Band 3 "), std::string::npos) << jpegInfo;
    delete jpeg;

    char text[64];
    // The size is passed in megabytes: 0.75 is below one, so it is shown as 0.75 * 1024 = 768.0
    // Kb. The leading space is part of the text.
    TKVExportRaster::FormatEstimate(768.0 / 1024, text, sizeof text);
    EXPECT_STREQ(text, " 768.0 Kb");
    // 2.25 is exact in binary, so one decimal is a tie, which rounds to the even digit and gives
    // 2.2, not 2.3.
    TKVExportRaster::FormatEstimate(2.25, text, sizeof text);
    EXPECT_STREQ(text, " 2.2 Mb");

    auto* bitmap = new TKVExportBITMAP(window->GetWorkingArea(), window);
    bitmap->SetWholePaper(1);
    for (const char* typed : {"abc", "0.5"}) {
      bitmap->GetDPIField()->SetText(typed, 0);
      // The call also rewrites the DPI field: unusable text and a value as low as 0.5 become
      // "72.0", while the accepted "36" below stays as typed, without a decimal.
      bitmap->GetRasterParameters();
      EXPECT_STREQ(bitmap->GetDPIField()->GetText(), "72.0") << typed;
    }
    bitmap->GetDPIField()->SetText("36", 0);
    const TKVRasterParams_t* p = bitmap->GetRasterParameters();
    EXPECT_STREQ(bitmap->GetDPIField()->GetText(), "36");
    TYRNMap* map = window->GetMap();
    int pixels = 0, rows = 0;
    // The expected size is recomputed from the map's own paper, so the check holds for whatever
    // paper the sample has. The band outputs are not needed here and are passed as null.
    ASSERT_EQ(ComputeOffsetParams(map->GetPaperWidth(), map->GetPaperHeight(), 36, &pixels, nullptr, &rows, nullptr),
              1);
    EXPECT_EQ(p->pixels, pixels);
    EXPECT_EQ(p->rows, rows);
    bitmap->UpdateEstimate();
    // Both units, Kb and Mb, contain a "b", so this only shows that an estimate was written, not
    // its size.
    EXPECT_NE(std::string(bitmap->GetEstimateLabel()->GetText()).find("b"), std::string::npos);

    // The space in the name makes the export and the quoted shell commands below cope with one.
    const std::string file = dir.file("sample map.bmp");
    EXPECT_EQ(bitmap->Export(file.c_str()), 1);
    const std::string size = std::to_string(pixels) + ", " + std::to_string(rows);
    const std::string info = CommandOutput("gdalinfo " + ShellWord(file));
    EXPECT_NE(info.find("Size is " + size), std::string::npos) << info;
    EXPECT_NE(info.find("Band 3 Block=" + std::to_string(pixels) + "x1 Type=Byte"), std::string::npos) << info;
    // Three byte bands and no fourth mean 24-bit colour without an alpha channel or padding band.
    EXPECT_EQ(info.find("Band 4"), std::string::npos);
    const std::string identify = CommandOutput("identify -format '%w %h %m' " + ShellWord(file));
    // rfind from position 0 tests for a prefix, so anything identify prints after "BMP" is
    // accepted.
    EXPECT_EQ(identify.rfind(std::to_string(pixels) + " " + std::to_string(rows) + " BMP", 0), 0u) << identify;
    // The sample image is drawn: the picture is not one flat colour.
    const std::string spread = GdalPython(
        dir, "d = gdal.Open(" + ShellWord(file) + ")\nprint(len(set(d.GetRasterBand(2).ReadRaster())) > 8)\n");
    EXPECT_EQ(spread, "True\n");
    // The export's view goes with the format and leaves no layer of the
    // map pointing at it: a new paper size then destroys the map's layers
    // safely.
    const void* exportView = bitmap->GetExporter()->GetRasterView();
    // After this, exportView serves only as an address to compare with and must not be
    // dereferenced.
    delete bitmap;
    for (int i = 0; i < map->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNViewLayer*>(map->GetChild(i)))
        EXPECT_NE(static_cast<const void*>(layer->GetView()), exportView);
    map->SetPaperSize(0, 0, map->GetPaperWidth() + 10, map->GetPaperHeight());

    auto* tiff = new TKVExportTIFF(window->GetWorkingArea(), window);
    const std::string none = dir.file("none.tif");
    EXPECT_EQ(tiff->Export(none.c_str()), 0);
    // access fails when the file does not exist, so the refused export must not leave even an
    // empty file behind.
    EXPECT_NE(access(none.c_str(), F_OK), 0);
    delete tiff;
  });
}

}  // namespace rasterexport_test

// The region-of-interest editor as the class meta layer's "Spectra
// Extraction" entry opens it: the session it makes, its regions drawn into
// the training channel, their spectra and their export to bitmaps.
#include "cv/classification/roieditpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/session.h"
#include "cv/classification/tyrnspectrum.h"
#include "cv/rastertools/spectralpanel.h"
#include "roieditorfixture.h"
#include "testsupport.h"
#include "wux/element.h"
#include "wux/window.h"

namespace roieditpanel_test {
namespace {

using roieditorfixture::BandValue;
using roieditorfixture::Fixture;
using roieditorfixture::kBands;
using roieditorfixture::kHeight;
using roieditorfixture::kTraining;
using roieditorfixture::kWidth;
using roieditorfixture::Pump;

// The mean of each band over the pixels of a rectangle.
std::vector<double> MeanOver(const XOMRect& r) {
  std::vector<double> mean;
  for (int b = 1; b <= kBands; ++b) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) sum += BandValue(b, x, y);
    mean.push_back(sum / (double(r.width) * r.height));
  }
  return mean;
}

std::vector<double> ValuesOf(TYRNBaseSpectrum* s) {
  std::vector<double> values(static_cast<size_t>(s->GetCount()));
  s->GetValues(values.data());
  return values;
}

// Opened from a meta layer without a session, the editor makes the
// current session "ROISession" flagged for regions on the layer's channel;
// a new region is named after its value; saving writes the training
// channel's description.
TEST(ROIEditPanel, OpensFromTheMetaLayerWithANewRegionSession) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Fixture f;
    ASSERT_TRUE(f.Start(dir));
    EXPECT_STREQ(f.panel->GetWindow()->GetName(), "ROIEditW");
    EXPECT_TRUE(f.panel->IsWindowUp());
    TYRNSession* session = TYRNSession::GetCurrent();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(f.panel->GetSession(), session);
    EXPECT_STREQ(session->GetName(), "ROISession");
    EXPECT_EQ(session->IsROISession(), 1);
    EXPECT_EQ(session->GetTrainingChannel(), kTraining);
    EXPECT_NE(f.panel->GetDataSet(), nullptr);
    // Nothing to edit, export or save without a region.
    for (const char* name : {"EditMI", "ToolsMI", "ExportRegionsMI", "DeleteClassPI"}) {
      ASSERT_NE(f.panel->FindItem(name), nullptr) << name;
      EXPECT_EQ(f.panel->FindItem(name)->IsSensitive(), 0) << name;
    }
    TYRNClassInfoList* list = f.panel->GetClassList();
    for (int v = 1; v <= 3; ++v) ASSERT_NE(list->AddClass(v, 1), nullptr);
    TYRNClassInfo* fourth = f.NewRegion();
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->GetValue(), 4);
    EXPECT_STREQ(fourth->GetName(), "Region-04");
    for (const char* name : {"EditMI", "ToolsMI", "ExportRegionsMI", "DeleteClassPI"})
      EXPECT_EQ(f.panel->FindItem(name)->IsSensitive(), 1) << name;
    f.Select("SaveCB");
    EXPECT_EQ(f.Description(), "Region of Interest Areas");
  });
}

// A description equal but for case is left as the user wrote it.
TEST(ROIEditPanel, SavingKeepsADescriptionThatDiffersOnlyInCase) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Fixture f;
    ASSERT_TRUE(f.Start(dir, "region of interest AREAS"));
    f.panel->CommitEdits();
    EXPECT_EQ(f.Description(), "region of interest AREAS");
  });
}

// Strokes grow the current region's areas, clipped to the image and
// keeping its last column and row; each region's spectrum is the mean of
// the bands over its pixels, a region without areas gives none and those
// after it still do; the export writes one "BitMap" per region in order,
// each holding its region's pixels.
TEST(ROIEditPanel, RegionsGiveSpectraAndBitmaps) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Fixture f;
    ASSERT_TRUE(f.Start(dir));
    TYRNClassInfo* first = f.NewRegion();
    TYRNClassInfo* empty = f.NewRegion();
    TYRNClassInfo* third = f.NewRegion();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(third, nullptr);
    const XOMRect corner(kWidth - 3, kHeight - 2, 3, 2);
    // The stroke's rectangle reaches past the image's right and bottom edges.
    f.Stroke(first, corner, XOMRect(kWidth - 3, kHeight - 2, 6, 5));
    const XOMRect block(1, 1, 2, 3);
    f.Stroke(third, block, block);
    ASSERT_EQ(first->GetTrainingAreas()->GetAreaCount(), 1);
    const XOMRect kept = static_cast<ROIArea*>(first->GetTrainingAreas()->GetAreas()[0])->GetRect();
    EXPECT_EQ(kept.x + kept.width, kWidth) << "the last column is kept";
    EXPECT_EQ(kept.y + kept.height, kHeight) << "the last row is kept";
    EXPECT_EQ(f.Description(), "Region of Interest Areas") << "each stroke is saved";

    const int channels[] = {1, 2, 3};
    XOMArray* spectra = f.panel->GetSpectra(0, channels, 3, -1);
    ASSERT_NE(spectra, nullptr);
    ASSERT_EQ(spectra->GetCount(), 2);
    struct Expect {
      TYRNClassInfo* region;
      XOMRect pixels;
    } expected[] = {{first, corner}, {third, block}};
    for (int i = 0; i < 2; ++i) {
      auto* s = dynamic_cast<TYRNBaseSpectrum*>((*spectra)[i]);
      ASSERT_NE(s, nullptr);
      EXPECT_STREQ(s->GetSpectrumName(), expected[i].region->GetName());
      const std::vector<double> values = ValuesOf(s), mean = MeanOver(expected[i].pixels);
      ASSERT_EQ(values.size(), mean.size()) << i;
      for (size_t b = 0; b < mean.size(); ++b) EXPECT_NEAR(values[b], mean[b], 1e-6) << "region " << i << " band " << b;
    }
    EXPECT_NE(f.panel->GetSchema(), nullptr);

    f.Select("ExportRegionsMI");
    std::vector<int> segments;
    for (int s = GDBSegNext(f.fp, 101, 0); s > 0; s = GDBSegNext(f.fp, 101, s)) segments.push_back(s);
    ASSERT_EQ(segments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      char text[GDB_DESCRIPTION_SIZE + 1] = {};
      GDBSegDescIO(f.fp, 0, 101, segments[i], text);
      EXPECT_STREQ(text, f.panel->GetClassList()->GetClass(i)->GetName()) << i;
    }
    // Each bitmap is its region's pixels, the empty region's all clear.
    const std::vector<std::pair<int, XOMRect>> regions = {
        {segments[0], corner}, {segments[1], XOMRect(0, 0, 0, 0)}, {segments[2], block}};
    for (const auto& [segment, pixels] : regions) {
      std::vector<uint8_t> bits((kWidth * kHeight + 7) / 8);
      GDBBitmapIO(f.fp, 0, segment, 0, 0, kWidth, kHeight, bits.data(), kWidth, kHeight);
      auto set = [&](int x, int y) {
        const int bit = y * kWidth + x;
        return (bits[static_cast<size_t>(bit / 8)] & (0x80 >> (bit % 8))) != 0;
      };
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const bool inside =
              x >= pixels.x && x < pixels.x + pixels.width && y >= pixels.y && y < pixels.y + pixels.height;
          EXPECT_EQ(set(x, y), inside) << "segment " << segment << " at " << x << "," << y;
        }
    }
  });
}

// While a spectral plot is open its own saving takes over: the editor's
// "Save Spectra Signatures" greys until the plot goes.
TEST(ROIEditPanel, TheSpectralPlotTakesOverSavingSpectra) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    Fixture f;
    ASSERT_TRUE(f.Start(dir));
    ASSERT_NE(f.NewRegion(), nullptr);
    WUXElement* save = f.panel->FindItem("SaveSpectraMI");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->IsSensitive(), 1);
    f.Select("SaveSpectraMI");
    ASSERT_NE(f.panel->GetSavePanel(), nullptr);
    f.Select("SpectralPlotMI");
    TYRNSpectralPanel* plot = TYRNSpectralPanel::Current();
    ASSERT_NE(plot, nullptr);
    Pump();
    EXPECT_EQ(f.panel->GetSavePanel(), nullptr) << "the editor's save panel closes";
    EXPECT_EQ(save->IsSensitive(), 0);
    plot->DestroyNow();
    Pump();
    EXPECT_EQ(save->IsSensitive(), 1);
  });
}

}  // namespace
}  // namespace roieditpanel_test

// The pseudo-colour table editor on a layer of a 16 x 16 ramp that holds
// every 8-bit value once: the interpolated ramp, the Map button's kind,
// the mapping with its shift and wrap, the inserted and deleted entries,
// and Cancel after several edits.
#include "cv/rastertools/pcteditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/panels/colorselect.h"
#include "rasterlayerfixture.h"
#include "testsupport.h"

namespace pcteditor_test {
namespace {

using Colour = PCTEditPanel::Colour;

class PCTEditorTest : public rasterlayertest::RasterLayerTest {
 protected:
  void SetUp() override {
    RasterLayerTest::SetUp();
    layer = MakeLayer("ramp.zyq", "r");
    ASSERT_NE(layer, nullptr);
  }

  // A pseudo-colour layer over a new ramp file opened in the mode, with
  // three classes: red from 0, green from 100, blue from 200.
  TYRNMapPCTLayer* MakeLayer(const char* name, const char* mode) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(3, path.c_str(), 16, 16, 1, 1, "BAND");
    if (!fp) return nullptr;
    std::vector<uint8_t> pixels(256);
    for (int i = 0; i < 256; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    int channel = 1;
    GDBByteChanIOLow(fp, 1, 0, 0, 16, 16, pixels.data(), 16, 16, 1, &channel);
    GDBClose(fp);
    FMFileManager* files = GetProjectFileManager();
    const int id = files->OpenFile(path.c_str(), mode);
    auto* image = static_cast<TYRNRasterLayer*>(files->GetTYRNFile(id)->GetLayerRef(2, 1));
    auto* made = new TYRNMapPCTLayer(image);
    TYRNMapLayerPort* port = made->FindPort("PCT");
    auto* table = new TYRNPCT(port, "EditedPCT");
    TYRNPCTEntry entries[3];
    const int values[3] = {0, 100, 200};
    for (int i = 0; i < 3; ++i) {
      entries[i].dfBoundary = values[i];
      (i == 0 ? entries[i].red : i == 1 ? entries[i].green : entries[i].blue) = 255;
    }
    table->SetEntries(3, entries);
    port->SetObject(table);
    return made;
  }
  void TearDown() override {
    if (layer) layer->DestroyNow();
    RasterLayerTest::TearDown();
  }

  PCTEditPanel* Open() {
    TYRNOpenPCTEditor(layer);
    return dynamic_cast<PCTEditPanel*>(layer->GetNamedChild("PCTEditor"));
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    const TYRNPCT* t = layer->GetPCT();
    for (int i = 0; t && i < t->GetSize(); ++i) {
      const TYRNPCTEntry* e = t->GetEntryRef(i);
      out.push_back(std::to_string(e->dfBoundary) + ":" + std::to_string(e->red) + "," + std::to_string(e->green) +
                    "," + std::to_string(e->blue));
    }
    return out;
  }

  TempDir dir;
  TYRNMapPCTLayer* layer = nullptr;
};

bool Grey(const Colour& c, int v) { return c.red == v && c.green == v && c.blue == v; }

TEST_F(PCTEditorTest, OpeningTwiceGivesOnePanelAndAPlainLayerIsRefused) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Open(), panel);
  EXPECT_EQ(panel->GetSavedEntries().size(), 3u);
  // Every 8-bit value is there: a position is its value.
  EXPECT_DOUBLE_EQ(panel->PositionToValue(100), 100);
  EXPECT_EQ(panel->ValueToPosition(300), 255);
  EXPECT_EQ(panel->ValueToPosition(-5), 0);
  TYRNOpenPCTEditor(nullptr);
  TYRNOwned<TYRNMapPCTLayer> bare(new TYRNMapPCTLayer());
  TYRNOpenPCTEditor(bare.get());
  EXPECT_EQ(bare->GetNamedChild("PCTEditor"), nullptr);
}

TEST_F(PCTEditorTest, InterpolationGivesTheExactGreyRampAndOnePositionForEqualMarkers) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->SetCustom(1);
  panel->SetFirstColour({0, 0, 0});
  panel->SetLastColour({255, 255, 255});
  panel->Interpolate();
  for (int p = 0; p < 256; ++p) ASSERT_TRUE(Grey(panel->GetRamp()[p], p)) << p;

  // Both markers on 80: only that position takes the first colour.
  panel->SetFirstColour({200, 10, 30});
  panel->SetColourMarker(PCTEditPanel::kLeft, 80);
  panel->SetColourMarker(PCTEditPanel::kRight, 80);
  panel->Interpolate();
  for (int p = 0; p < 256; ++p) {
    const Colour expected = p == 80 ? Colour{200, 10, 30} : Colour{0, 0, 0};
    ASSERT_EQ(panel->GetRamp()[p], expected) << p;
  }

  // A colour marker dragged past the other swaps the two.
  panel->SetColourMarker(PCTEditPanel::kRight, 200);
  panel->SetColourMarker(PCTEditPanel::kLeft, 250);
  EXPECT_EQ(panel->GetColourMarker(PCTEditPanel::kLeft), 200);
  EXPECT_EQ(panel->GetColourMarker(PCTEditPanel::kRight), 250);
}

TEST_F(PCTEditorTest, TheMapButtonSaysMapCompressOrStretch) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetMapKind(), 0);
  struct Case {
    int colourLeft, colourRight, histLeft, histRight, kind;
  } cases[] = {{0, 255, 0, 255, 0}, {0, 255, 50, 150, 1}, {10, 60, 0, 255, 2}, {20, 120, 100, 200, 0}};
  for (const Case& c : cases) {
    panel->SetColourMarker(PCTEditPanel::kLeft, c.colourLeft);
    panel->SetColourMarker(PCTEditPanel::kRight, c.colourRight);
    panel->SetHistogramMarker(PCTEditPanel::kLeft, c.histLeft);
    panel->SetHistogramMarker(PCTEditPanel::kRight, c.histRight);
    EXPECT_EQ(panel->GetMapKind(), c.kind)
        << c.colourLeft << "-" << c.colourRight << " on " << c.histLeft << "-" << c.histRight;
  }
  EXPECT_EQ(panel->GetTargetLow(), 100);
  EXPECT_EQ(panel->GetTargetHigh(), 200);
}

TEST_F(PCTEditorTest, MappingTheGreyRampOverTheWholeRangeMakesAGreyTableAsOneUndoStep) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->UseStandardRamp(4);
  panel->Map();
  const TYRNPCT* table = layer->GetPCT();
  ASSERT_NE(table, nullptr);
  for (int v : {0, 1, 77, 128, 254}) {
    unsigned char r = 0, g = 0, b = 0;
    table->LookUp(v, &r, &g, &b, nullptr, nullptr);
    EXPECT_TRUE(r == g && g == b && std::abs(r - v) <= 1) << v << ": " << int(r) << "," << int(g) << "," << int(b);
  }
  StringList steps = TYRNUndoManager::Get()->GetUndoList();
  ASSERT_NE(steps, nullptr);
  EXPECT_NE(std::string(steps[0]).find("Map PCT"), std::string::npos) << steps[0];
  DestroyStringList(steps);
  // Undo gives the three classes back.
  TYRNUndoManager::Get()->Undo();
  EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(PCTEditorTest, AShiftPastTheEndWrapsAndColoursTheGapOutside) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->UseStandardRamp(4);
  panel->SetOutsideMode(1);
  panel->SetHistogramMarker(PCTEditPanel::kLeft, 100);
  panel->SetHistogramMarker(PCTEditPanel::kRight, 200);
  panel->Map();
  EXPECT_TRUE(Grey(panel->GetTarget()[100], 0));
  // 101 positions take the 256 colours: the last is 100 x 256 / 101.
  EXPECT_TRUE(Grey(panel->GetTarget()[200], 253));
  EXPECT_TRUE(Grey(panel->GetTarget()[50], 255)) << "outside is white";

  panel->Shift(100);
  EXPECT_EQ(panel->IsWrapped(), 1);
  EXPECT_EQ(panel->GetTargetLow(), 44);
  EXPECT_EQ(panel->GetTargetHigh(), 200);
  // The range runs on from 200 over 255 into 0 to 43; between its ends
  // the outside colour.
  const Colour* target = panel->GetTarget();
  EXPECT_TRUE(Grey(target[200], 0));
  EXPECT_LT(target[250].red, target[10].red);
  EXPECT_LT(target[10].red, target[43].red);
  EXPECT_TRUE(target[10] != Colour({255, 255, 255}));
  for (int p : {44, 100, 199}) EXPECT_TRUE(Grey(target[p], 255)) << p;
  // Shifting back the same way unwraps.
  panel->Shift(-100);
  EXPECT_EQ(panel->IsWrapped(), 0);
  EXPECT_EQ(panel->GetTargetLow(), 100);
  EXPECT_EQ(panel->GetTargetHigh(), 200);
}

TEST_F(PCTEditorTest, InsertBeforeRowZeroDuplicatesTheFirstEntryAndLaterRowsTakeTheMean) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->SelectRow(0, 0);
  panel->InsertBeforeSelected();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"0.000000:255,0,0", "0.000000:255,0,0", "100.000000:0,255,0",
                                                 "200.000000:0,0,255"}));
  EXPECT_STREQ(layer->GetPCT()->GetEntryRef(0)->label, "None");
  panel->SelectRow(3, 0);
  panel->InsertBeforeSelected();
  EXPECT_EQ(Entries()[3], "150.000000:0,127,127");
  panel->SelectRow(0, 0);
  panel->SelectRow(1, 1);
  panel->DeleteSelected();
  EXPECT_EQ(Entries().size(), 3u);
  EXPECT_EQ(Entries()[0], "100.000000:0,255,0");
  // A typed value and colour go into the row.
  panel->EditCell(1, 0, "120");
  panel->EditCell(2, 0, "300");
  EXPECT_EQ(Entries()[0], "120.000000:255,255,0");
  panel->EditCell(1, 0, "not a number");
  EXPECT_EQ(Entries()[0], "120.000000:255,255,0");
}

TEST_F(PCTEditorTest, TheRowOfAValueIsTheLastEntryNotAboveIt) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  struct Case {
    double value;
    int row;
  } cases[] = {{-10, 0}, {0, 0}, {99.9, 0}, {100, 1}, {150, 1}, {200, 2}, {1e6, 2}};
  for (const Case& c : cases) EXPECT_EQ(panel->RowOfValue(c.value), c.row) << c.value;
}

TEST_F(PCTEditorTest, CancelAfterApplyMapAndAPredefinedTableRestoresTheTableOfTheOpening) {
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  const std::vector<std::string> opening = Entries();
  panel->SelectRow(1, 0);
  TYRNColor orange(nullptr, "Orange", static_cast<unsigned char>(255), static_cast<unsigned char>(128),
                   static_cast<unsigned char>(0));
  panel->GetColourSelector()->SetColor(&orange);
  panel->ApplyColour();
  EXPECT_EQ(Entries()[1], "100.000000:255,128,0");
  EXPECT_NE(Entries(), opening);
  panel->UseStandardRamp(3);
  panel->Map();
  panel->UsePredefined(1);
  EXPECT_EQ(Entries().size(), 256u);
  panel->Cancel();
  EXPECT_EQ(Entries(), opening);
  EXPECT_EQ(layer->GetNamedChild("PCTEditor"), nullptr);
  // The next opening keeps what the table is then.
  panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->UsePredefined(4);
  panel->Close();
  panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->UseStandardRamp(14);
  EXPECT_EQ(Entries().size(), 256u);
  EXPECT_TRUE(Grey(panel->GetRamp()[0], 0));
  EXPECT_TRUE(Grey(panel->GetTarget()[0], 0));
}

TEST_F(PCTEditorTest, SaveWritesTheTableIntoTheImagesFileAndAsDefaultNamesIt) {
  // A file opened for reading only takes nothing.
  PCTEditPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Save(0), 0);

  TYRNOwned<TYRNMapPCTLayer> writable(MakeLayer("writable.zyq", "r+"));
  ASSERT_NE(writable.get(), nullptr);
  TYRNOpenPCTEditor(writable.get());
  panel = dynamic_cast<PCTEditPanel*>(writable->GetNamedChild("PCTEditor"));
  ASSERT_NE(panel, nullptr);
  panel->UseStandardRamp(4);
  panel->Map();
  ASSERT_EQ(panel->Save(1), 1);
  auto* image = static_cast<TYRNRasterLayer*>(writable->FindPort("PCTImage")->GetObject());
  FILE* fp = image->GetFilePointer();
  const int segment = GDBSegNext(fp, GDB_SEG_PCT, 0);
  ASSERT_GT(segment, 0);
  const char* reference = GDBFetchMetaDataEntry(fp, 2, 1, "DEFAULT_PCT_REF");
  ASSERT_NE(reference, nullptr);
  EXPECT_NE(std::string(reference).find("PCT:" + std::to_string(segment)), std::string::npos) << reference;
  // The segment holds the 768-byte form of the grey table.
  auto* written = dynamic_cast<TYRNPCTLayer*>(image->GetTYRNFile()->GetLayerRef(GDB_SEG_PCT, segment));
  ASSERT_NE(written, nullptr);
  unsigned char classic[768] = {};
  written->GetPCTRef()->GetClassicPCT(classic);
  for (int v : {0, 64, 200, 254}) EXPECT_LE(std::abs(classic[v] - v), 1) << v;
  EXPECT_EQ(classic[100], classic[256 + 100]);
}

}  // namespace
}  // namespace pcteditor_test

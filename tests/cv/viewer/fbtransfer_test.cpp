// The transfer layers panel opened through the files tree's "Transfer" on
// the headless screen: the destination refusals, the pending entries and
// overwrite rules, and the destination file read back after a transfer
// that had to add a channel in the middle of a grouped native layout.
#include "cv/viewer/fbtransfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "browserprogram.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/wuevents.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"
#include "wux/window.h"

namespace fbtransfer_test {

using browserprogram::gShown;
using browserprogram::Ops;

const int kW = 20, kH = 10;

// A native file: channels of the listed types, each filled with
// base + channel (+ x for the first row's variation).
std::string MakeFile(Ops& o, const char* name, const char* layout, const std::vector<int>& types, int base) {
  const std::string path = o.dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 1, types[0], layout);
  EXPECT_NE(fp, nullptr);
  for (size_t i = 1; i < types.size(); ++i) GDBChanAdd(fp, types[i], 1, nullptr);
  for (int c = 1; c <= int(types.size()); ++c) {
    std::vector<float> values(kW * kH);
    for (int i = 0; i < kW * kH; ++i) values[i] = float(base + c * 10 + i % kW);
    GDBRealChanIO(fp, 1, 0, 0, kW, kH, values.data(), kW, kH, 1, &c);
  }
  GDBClose(fp);
  return path;
}

std::vector<int> Types(FILE* fp) {
  std::vector<int> types;
  for (int c = 1; c <= GDBChanNum(fp); ++c) types.push_back(GDBChanType(fp, c));
  return types;
}

float Pixel(FILE* fp, int channel, int x) {
  float value = -1;
  GDBRealChanIO(fp, 0, x, 0, 1, 1, &value, 1, 1, 1, &channel);
  return value;
}

std::vector<std::string> Rows(WUXList* list) {
  std::vector<std::string> rows;
  for (char** e = list->GetList(); e && *e; ++e) rows.emplace_back(*e);
  return rows;
}

void Highlight(WUXList* list, std::vector<int> rows) {
  rows.push_back(-1);
  list->SetMultiSelection(rows.data(), 1, 0);
  list->SendEvent(new WUXSelectEvent(list));
  programstart::Settle();
}

bool Sensitive(FBTransferLayersPanel* panel, const char* button) {
  WUXButton* found = panel->GetButton(button);
  EXPECT_NE(found, nullptr) << button;
  return found && found->IsSensitive();
}

// A person presses the button; a grey one does nothing.
void Press(FBTransferLayersPanel* panel, const char* button) {
  ASSERT_TRUE(Sensitive(panel, button)) << button;
  WUXButton* found = panel->GetButton(button);
  found->SendEvent(new WUXSelectEvent(found));
  programstart::Settle();
}

struct Opened {
  FBTransferLayersPanel* panel = nullptr;
  FILE* source = nullptr;
};

// The files tree's Utility > Export > Transfer on the file.
Opened Open(const std::string& path) {
  Opened o;
  o.source = GDBOpen(path.c_str(), "r");
  TYRNViewerPanels().fileUtility("Transfer", nullptr, o.source);
  programstart::Settle();
  o.panel = GetTransferLayersPanel();
  return o;
}

TEST(FBTransferPanel, TheDestinationMustBeAnotherExistingFile) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string source = MakeFile(o, "src.zyq", "BAND", {1, 1}, 0);
    {
      FILE* fp = GDBOpen(source.c_str(), "r+");
      GDBSegCreate(fp, "MASK", "mask", GDB_SEG_BITMAP);
      GDBClose(fp);
    }
    const std::string link = o.dir.file("alias.zyq");
    ASSERT_EQ(symlink(source.c_str(), link.c_str()), 0);
    Opened t = Open(source);
    ASSERT_NE(t.panel, nullptr);
    EXPECT_STREQ(t.panel->GetWindow()->GetText(), "Transfer Layers");
    EXPECT_EQ(t.panel->GetShownSourceLayers().size(), 3u);
    // The bitmap's view shows it alone.
    const int bitmaps = t.panel->GetViewMenu()->GetOptionItemIndex("BIT Segments");
    ASSERT_EQ(bitmaps, 3) << "All, Imagery and All Segments come first";
    t.panel->GetViewMenu()->SetSelection(bitmaps, 1, 0);
    programstart::Settle();
    ASSERT_EQ(t.panel->GetShownSourceLayers().size(), 1u);
    EXPECT_EQ(t.panel->GetShownSourceLayers()[0]->layerType, GDB_SEG_BITMAP);
    const struct {
      std::string name;
      const char* warning;
    } refused[] = {
        {o.dir.file("missing.zyq"),
         "A Layer can only be transferred to an existing file. Please select a file that already exists."},
        {"", "A Layer can only be transferred to an existing file. Please select a file that already exists."},
        {source, "Source and destination files must be different."},
        {link, "Source and destination files must be different."},
    };
    for (const auto& c : refused) {
      gShown.clear();
      EXPECT_EQ(t.panel->ChooseDestination(c.name.c_str()), 0) << c.name;
      EXPECT_EQ(gShown, std::vector<std::string>{c.warning}) << c.name;
      EXPECT_EQ(t.panel->GetDestinationFile(), nullptr);
    }
    EXPECT_FALSE(Sensitive(t.panel, "TransferLayersB"));
    t.panel->Close();
    GDBClose(t.source);
  });
}

// A 16U channel added to a pixel-interleaved 8U, 8U, 32R file goes third:
// the 32R channel moves to 4 and keeps its pixels.
TEST(FBTransferPanel, ANewChannelGoesWhereTheGroupedLayoutPutsIt) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string source = MakeFile(o, "src.zyq", "BAND", {1, 3}, 100);
    const std::string destination = MakeFile(o, "dst.zyq", "PIXEL", {1, 1, 4}, 0);
    Opened t = Open(source);
    ASSERT_NE(t.panel, nullptr);
    ASSERT_EQ(t.panel->ChooseDestination(destination.c_str()), 1);
    ASSERT_EQ(t.panel->GetDestinationList().size(), 3u);
    Highlight(t.panel->GetSourceTable(), {1});
    ASSERT_TRUE(Sensitive(t.panel, "AddB"));
    Press(t.panel, "AddB");
    ASSERT_EQ(Rows(t.panel->GetDestinationTable()).size(), 4u);
    EXPECT_EQ(Rows(t.panel->GetDestinationTable())[3].substr(0, 3), "New");
    EXPECT_EQ(Rows(t.panel->GetSourceTable())[1].substr(0, 1), "T") << "the source row is marked";
    ASSERT_TRUE(Sensitive(t.panel, "TransferLayersB"));
    Press(t.panel, "TransferLayersB");
    EXPECT_TRUE(gShown.empty()) << gShown.front();
    const std::vector<std::string> rows = Rows(t.panel->GetDestinationTable());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[2].find("3 [16u]"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("4 [32r]"), std::string::npos) << rows[3];
    t.panel->Close();
    GDBClose(t.source);
    FILE* fp = GDBOpen(destination.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(Types(fp), (std::vector<int>{1, 1, 3, 4}));
    EXPECT_EQ(Pixel(fp, 3, 5), 125.f) << "the copied 16U channel";
    EXPECT_EQ(Pixel(fp, 4, 5), 35.f) << "the 32R channel kept its pixels";
    EXPECT_EQ(Pixel(fp, 2, 5), 25.f);
    GDBClose(fp);
  });
}

// Overwriting needs one layer of the same kind that is not locked; the
// same source layer added twice is two entries and two copies.
TEST(FBTransferPanel, OverwriteRulesAndRepeatedEntries) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string source = MakeFile(o, "src.zyq", "BAND", {1}, 100);
    const std::string destination = MakeFile(o, "dst.zyq", "BAND", {1, 1}, 0);
    {
      FILE* fp = GDBOpen(destination.c_str(), "r+");
      char header[1024];
      ASSERT_EQ(IDBImageHeaderIO(fp, 0, 1, header), 1);
      header[200] = 'W';
      ASSERT_EQ(IDBImageHeaderIO(fp, 1, 1, header), 1);
      GDBSegCreate(fp, "MASK", "mask", GDB_SEG_BITMAP);
      GDBClose(fp);
    }
    Opened t = Open(source);
    ASSERT_NE(t.panel, nullptr);
    ASSERT_EQ(t.panel->ChooseDestination(destination.c_str()), 1);
    const std::vector<std::string> rows = Rows(t.panel->GetDestinationTable());
    ASSERT_EQ(rows.size(), 3u);
    // The view menu offers the kinds the source holds: a file of one
    // channel and no segments has no segment views.
    std::vector<std::string> views;
    for (int i = 0; char* text = t.panel->GetViewMenu()->GetOptionItemName(i); ++i) {
      views.emplace_back(text);
      std::free(text);
    }
    EXPECT_EQ(views, (std::vector<std::string>{"All", "Imagery"}));
    EXPECT_NE(rows[0].find("1L [8u]"), std::string::npos) << "the locked channel is marked: " << rows[0];
    Highlight(t.panel->GetSourceTable(), {0});
    const struct {
      int row;
      bool allowed;
    } cases[] = {{0, false}, {1, true}, {2, false}};  // locked, plain channel, bitmap
    for (const auto& c : cases) {
      Highlight(t.panel->GetDestinationTable(), {c.row});
      EXPECT_EQ(Sensitive(t.panel, "OverwriteB"), c.allowed) << "row " << c.row;
    }
    Highlight(t.panel->GetDestinationTable(), {0});
    t.panel->Overwrite();
    EXPECT_EQ(Rows(t.panel->GetDestinationTable()).size(), 3u) << "a locked channel is not overwritten";
    Highlight(t.panel->GetDestinationTable(), {1});
    Press(t.panel, "OverwriteB");
    std::vector<std::string> shown = Rows(t.panel->GetDestinationTable());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].substr(0, 3), "Ovr");
    EXPECT_EQ(shown[2].substr(0, 3), "New") << "the overwriting entry follows its layer";
    // Adding the paired layer again makes it a plain new layer; once more
    // gives a second entry.
    Highlight(t.panel->GetDestinationTable(), {});
    Press(t.panel, "AddB");
    Press(t.panel, "AddB");
    shown = Rows(t.panel->GetDestinationTable());
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].substr(0, 3), "   ") << "no longer overwritten";
    // An existing row cannot be removed.
    Highlight(t.panel->GetDestinationTable(), {0});
    EXPECT_FALSE(Sensitive(t.panel, "DestRemoveB"));
    Press(t.panel, "TransferLayersB");
    EXPECT_TRUE(gShown.empty()) << gShown.front();
    t.panel->Close();
    GDBClose(t.source);
    FILE* fp = GDBOpen(destination.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(Types(fp), (std::vector<int>{1, 1, 1, 1}));
    for (int c : {3, 4}) EXPECT_EQ(Pixel(fp, c, 2), 112.f) << "copy in channel " << c;
    EXPECT_EQ(Pixel(fp, 1, 2), 12.f) << "the locked channel kept its pixels";
    EXPECT_EQ(Pixel(fp, 2, 2), 22.f);
    GDBClose(fp);
  });
}

// The project going releases the utility's context: the panel goes, and
// its context is destroyed once.
TEST(FBTransferPanel, TheProjectGoingTakesThePanelAndItsContext) {
  IN_FRESH_PROCESS([] {
    Ops o;
    const std::string source = MakeFile(o, "src.zyq", "BAND", {1}, 0);
    const std::string destination = MakeFile(o, "dst.zyq", "BAND", {1}, 0);
    Opened t = Open(source);
    ASSERT_NE(t.panel, nullptr);
    ASSERT_EQ(t.panel->ChooseDestination(destination.c_str()), 1);
    Context_t* context = FindContext("FTransferContext");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->file, t.source);
    WObjectDestroyEvent gone(nullptr);
    gone.SetTarget(context);
    ReleaseUtilityContext(&gone);
    programstart::Settle();
    EXPECT_EQ(GetTransferLayersPanel(), nullptr);
    EXPECT_EQ(FindContext("FTransferContext"), nullptr);
    GDBClose(t.source);
  });
}

}  // namespace fbtransfer_test

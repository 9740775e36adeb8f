/*
 * Exercises a colour table that maps sorted boundaries to colours, from blended lookup and sorting
 * to built-in schemes, colour files, serialization, undo and a layer over a database segment. The
 * fixture destroys the tables made through NewPCT after the test, while the layer test takes its
 * table from the layer. File-based schemes go through a process-wide file finder, which EtcFolder
 * redirects, so the redirection must be in place before such a scheme is requested.
 */
#include "base/render/objects/tyrnpct.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/xom/parsetree.h"
#include "render_testutil.h"
#include "tables_testutil.h"

namespace tyrnpct_test {

using rendertest::EventLog;

namespace {

TYRNPCTEntry Entry(double boundary, int r, int g, int b, const char* label = nullptr, int visible = 1) {
  TYRNPCTEntry e;
  e.dfBoundary = boundary;
  e.red = static_cast<unsigned char>(r);
  e.green = static_cast<unsigned char>(g);
  e.blue = static_cast<unsigned char>(b);
  e.SetLabel(label);
  e.visibility = visible;
  return e;
}

struct Colour {
  int r, g, b;
};

// Starts each channel at 9, so the empty table passes only if LookUp really writes black:
// untouched channels would add up to 27, not 0.
Colour At(const TYRNPCT* pct, double value, std::string* label = nullptr) {
  unsigned char r = 9, g = 9, b = 9;
  char* text = nullptr;
  pct->LookUp(value, &r, &g, &b, nullptr, label ? &text : nullptr);
  if (label) *label = TakeText(text);
  return {r, g, b};
}

// Etc files found in a folder of the test's own while it lives.
class EtcFolder {
 public:
  // The folder is stored before the finder is installed because the callback reads it. The
  // callback has no captures, as a plain function pointer needs, hence the static string; two live
  // instances would share the later folder.
  explicit EtcFolder(const std::string& folder) {
    Folder() = folder;
    former_ = IMPOverrideFindFileFunc([](const char*, const char* name) -> char* {
      const std::string path = Folder() + "/" + name;
      FILE* f = std::fopen(path.c_str(), "r");
      if (!f) return nullptr;
      std::fclose(f);
      return strdup(path.c_str());
    });
  }
  ~EtcFolder() { IMPOverrideFindFileFunc(former_); }

 private:
  static std::string& Folder() {
    static std::string folder;
    return folder;
  }
  IMPFindFileFunc former_;
};

class PCTTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Everything listed is destroyed here, so a test must not destroy a listed object itself and
    // must add any it obtains elsewhere.
    for (TYRNObject* o : objects) o->DestroyNow();
  }
  TYRNPCT* NewPCT(const char* name = "PCT") {
    TYRNPCT* pct = new TYRNPCT(nullptr, name);
    objects.push_back(pct);
    return pct;
  }
  std::vector<TYRNObject*> objects;
};

}  // namespace

TEST_F(PCTTest, LookUpBlendsBetweenEntriesWithoutWrapping) {
  TYRNPCT* pct = NewPCT();
  Colour c = At(pct, 5);
  EXPECT_EQ(c.r + c.g + c.b, 0) << "an empty table gives black";

  const TYRNPCTEntry rising[] = {Entry(0, 0, 0, 0), Entry(10, 100, 200, 255)};
  pct->SetEntries(2, rising);
  std::string label;
  // 5 lies halfway from 0 to 10, so each channel is half its upper value; blue's 127.5 is cut to
  // 127.
  c = At(pct, 5, &label);
  EXPECT_EQ(c.r, 50);
  EXPECT_EQ(c.g, 100);
  EXPECT_EQ(c.b, 127);
  EXPECT_EQ(label, "5") << "the lower entry has no label of two characters";
  // Values outside the boundaries take the nearest end entry instead of being extrapolated.
  c = At(pct, -1);
  EXPECT_EQ(c.b, 0);
  c = At(pct, 99);
  EXPECT_EQ(c.b, 255);

  // Each channel now falls: red gives 200 + 0.5 * (100 - 200) = 150, where a difference kept in an
  // unsigned byte would wrap to 156. Label and visibility come from the lower entry.
  const TYRNPCTEntry falling[] = {Entry(0, 200, 10, 255, "Water", 0), Entry(10, 100, 0, 0)};
  pct->SetEntries(2, falling);
  int visible = -1;
  char* text = nullptr;
  unsigned char r, g, b;
  pct->LookUp(5, &r, &g, &b, &visible, &text);
  EXPECT_EQ(TakeText(text), "Water");
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(r, 150);
  EXPECT_EQ(g, 5);
  EXPECT_EQ(b, 127);
}

TEST_F(PCTTest, SetEntriesSortsAndKeepsTheOrderOfEqualBoundaries) {
  TYRNPCT* pct = NewPCT();
  EventLog log;
  log.Watch(pct);
  // The red values tag the entries: 1 and 9 share boundary 1 and must stay in the order given.
  const TYRNPCTEntry given[] = {Entry(3, 3, 0, 0), Entry(1, 1, 0, 0), Entry(2, 2, 0, 0), Entry(1, 9, 0, 0)};
  EXPECT_EQ(pct->SetEntries(4, given), 1);
  ASSERT_EQ(pct->GetSize(), 4);
  const int reds[] = {1, 9, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pct->GetEntriesRef()[i].red, reds[i]) << i;
  EXPECT_EQ(log.Count("PCT:" + std::to_string(JPCTChangedEvent::Code)), 1);
  // Valid indexes are 0 to 3, so 4 and -1 probe just past both ends and are refused with 0.
  EXPECT_EQ(pct->RemoveEntry(4), 0);
  EXPECT_EQ(pct->SetEntryVisibility(-1, 0), 0);
}

TEST_F(PCTTest, KnownTablesFillTwoHundredFiftySixEntries) {
  TYRNPCT* pct = NewPCT();
  // 256 entries span the range in 255 steps, so each step is 510 / 255 = 2 and the last boundary
  // falls on 510.
  pct->SetKnownPCT(kGreyRampPCT, 0, 510);
  ASSERT_EQ(pct->GetSize(), 256);
  for (int i = 0; i < 256; ++i) {
    const TYRNPCTEntry& e = pct->GetEntriesRef()[i];
    ASSERT_DOUBLE_EQ(e.dfBoundary, 2.0 * i) << i;
    ASSERT_TRUE(e.red == i && e.green == i && e.blue == i) << i;
  }
  pct->SetKnownPCT(kBlueRampPCT, 0, 255);
  EXPECT_EQ(pct->GetEntriesRef()[7].blue, 7);
  EXPECT_EQ(pct->GetEntriesRef()[7].red, 0);

  // The built-in schemes hold their key colours.
  struct Case {
    TYRNKnownPCT kind;
    int row;
    Colour colour;
  };
  const Case cases[] = {
      {kSmoothPCT, 1, {0, 0, 255}},          {kSmoothPCT, 192, {255, 55, 0}},
      {kSteppedPCT, 64, {170, 255, 51}},     {kRandomPCT, 255, {255, 10, 10}},
      {kBlueToGreenPCT, 0, {0, 0, 99}},      {kGreenYellowRedPCT, 128, {255, 229, 0}},
      {kElevationPCT, 254, {208, 208, 208}}, {kTemperature1PCT, 64, {94, 68, 205}},
      {kTemperature2PCT, 1, {170, 51, 10}},  {kRedYellowGreenCyanBluePCT, 192, {255, 0, 80}},
  };
  for (const Case& c : cases) {
    pct->SetKnownPCT(c.kind, 0, 255);
    const TYRNPCTEntry& e = pct->GetEntriesRef()[c.row];
    EXPECT_EQ(e.red, c.colour.r) << c.kind << "/" << c.row;
    EXPECT_EQ(e.green, c.colour.g) << c.kind << "/" << c.row;
    EXPECT_EQ(e.blue, c.colour.b) << c.kind << "/" << c.row;
  }

  EXPECT_EQ(IMPTrap([&] { pct->SetKnownPCT(static_cast<TYRNKnownPCT>(-1), 0, 255); }), 0);
  EXPECT_NE(std::string(imp_errstring).find("illegal code `-1'"), std::string::npos) << imp_errstring;

  // Only the first element is 5 and the rest are zero, so grey entry 0 becomes 5 and entry 1
  // becomes 0. The red ramp is refused with a lookup table.
  const unsigned char lut[256] = {5};
  pct->EnhanceKnownPCT(kGreyRampPCT, 0, 255, lut);
  EXPECT_EQ(pct->GetEntriesRef()[0].green, 5);
  EXPECT_EQ(pct->GetEntriesRef()[1].green, 0);
  EXPECT_EQ(IMPTrap([&] { pct->EnhanceKnownPCT(kRedRampPCT, 0, 255, lut); }), 0);
}

TEST_F(PCTTest, ColourListKeepsEveryColourAfterBlack) {
  TempDir dir;
  // The comment, the blank line and the leading spaces or tab must not add or lose entries: three
  // colours with black in front make four, at boundaries 0 to 3 whatever range is requested.
  WriteFile(dir.file("colours.cfg"), "# my classes\n\n  10 20 30\n\t40 50 60\n70 80 90\n");
  EtcFolder etc(dir.path());
  TYRNPCT* pct = NewPCT();
  pct->SetKnownPCT(kColoursCfgPCT, 0, 255);
  ASSERT_EQ(pct->GetSize(), 4);
  const int reds[] = {0, 10, 40, 70};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pct->GetEntriesRef()[i].red, reds[i]) << i;
    EXPECT_DOUBLE_EQ(pct->GetEntriesRef()[i].dfBoundary, i);
  }
}

TEST_F(PCTTest, SerializedEntriesKeepLabelsAndVisibility) {
  TYRNPCT* pct = NewPCT("PCTData");
  const TYRNPCTEntry given[] = {Entry(10, 1, 2, 3, "Water", 0), Entry(20.5, 4, 5, 6)};
  pct->SetEntries(2, given);
  std::unique_ptr<PTNSubTree> tree(pct->SerializeTree());
  ASSERT_TRUE(tree);
  const PTNSubTree* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo"));
  ASSERT_TRUE(info);
  EXPECT_STREQ(info->GetChildAsString("Entry-0"), "    10     1     2     3 \"Water\" 0");
  TYRNObject* back = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), nullptr);
  ASSERT_TRUE(back && back->IsA("TYRNPCT"));
  // The recreated object did not come from NewPCT, so it is listed by hand for TearDown.
  objects.push_back(back);
  const TYRNPCT* read = static_cast<TYRNPCT*>(back);
  ASSERT_EQ(read->GetSize(), 2);
  EXPECT_STREQ(read->GetEntriesRef()[0].label, "Water");
  EXPECT_EQ(read->GetEntriesRef()[0].visibility, 0);
  EXPECT_EQ(read->GetEntriesRef()[0].blue, 3);
  EXPECT_TRUE(!read->GetEntriesRef()[1].label || !*read->GetEntriesRef()[1].label);
  EXPECT_EQ(read->GetEntriesRef()[1].visibility, 1);
  EXPECT_DOUBLE_EQ(read->GetEntriesRef()[1].dfBoundary, 20.5);
}

TEST_F(PCTTest, UndoRestoresTheTableAndTellsTheDataChanged) {
  TYRNUndoManager::SetCurrent("PCTUndo");
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  TYRNPCT* pct = NewPCT();
  pct->SetKnownPCT(kGreyRampPCT, 0, 255);
  pct->EnableUndo(1);
  manager->StartNewUndoStep("@Colour:Colour");
  // The mark is set before the table changes, so that the step holds the grey ramp for Undo to
  // bring back.
  pct->UndoMark();
  pct->SetKnownPCT(kRedRampPCT, 0, 255);
  // Watching starts after the change, so the one event counted below belongs to Undo.
  EventLog log;
  log.Watch(pct);
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(pct->GetEntriesRef()[9].green, 9);
  EXPECT_EQ(log.Count("PCT:" + std::to_string(JDataChangedEvent::Code)), 1);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(pct->GetEntriesRef()[9].green, 0);
}

// The predefined tables are the PCT segments of "colorschemes.zyq": they
// count only once they are looked for.
TEST_F(PCTTest, PredefinedTablesComeFromTheColourSchemesFile) {
  TYRNInstallPCTHooks();
  TempDir dir;
  const std::string path = dir.file("colorschemes.zyq");
  FILE* fp = IDBCreate(path.c_str(), 1, 1, 1, 0, 0, 0, "");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  unsigned char table[768];
  // The 768 bytes are planes of 256 for red, green and blue in turn: blue of entry 3 is byte 512 +
  // 3, which holds 515 / 3 = 171.
  for (int i = 0; i < 768; ++i) table[i] = static_cast<unsigned char>(i / 3);
  for (int s = 0; s < 2; ++s) {
    const int segment = IDBGDBSegCreate(fp, "SCHEME", "scheme", 171);
    // The first red byte tells the two schemes apart: 100 in the first, 101 in the second.
    table[0] = static_cast<unsigned char>(100 + s);
    IDBPctIO(fp, 1, segment, table);
  }
  IDBClose(fp);
  EtcFolder etc(dir.path());

  // The order of these checks matters: 14 is refused until the count has looked into the file. Its
  // two segments then take codes 14 and 15, giving a count of 16.
  EXPECT_EQ(TYRNPCT::GetKnownPCT(13), 13);
  EXPECT_EQ(TYRNPCT::GetKnownPCT(14), -1);
  EXPECT_EQ(TYRNPCT::GetNumberPredefinedPCTs(), 16);
  EXPECT_EQ(TYRNPCT::GetKnownPCT(15), 15);
  EXPECT_EQ(TYRNPCT::GetKnownPCT(16), -1);

  TYRNPCT* pct = NewPCT();
  pct->SetKnownPCT(static_cast<TYRNKnownPCT>(15), 0, 255);
  EXPECT_EQ(pct->GetEntriesRef()[0].red, 101);
  EXPECT_EQ(pct->GetEntriesRef()[3].blue, (512 + 3) / 3);
  EXPECT_EQ(IMPTrap([&] { pct->SetKnownPCT(static_cast<TYRNKnownPCT>(16), 0, 255); }), 0)
      << "a table the file does not hold";
  EXPECT_EQ(pct->GetEntriesRef()[0].red, 101) << "and the table is left as it was";
}

TEST(PCTLayers, ChangesReachTheSegmentAtOnceOrAtCommit) {
  tabletest::RegisterDrivers();
  TYRNInstallPCTHooks();
  FILE* fp = tabletest::OpenFake(tabletest::kTableFormat, true);
  // Planted before the layer is fetched, so that a red of 77 shows the table was read from the
  // segment.
  tabletest::Store().pct[0] = 77;
  TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(171, 2);
  ASSERT_TRUE(layer && layer->IsA("TYRNPCTLayer"));
  TYRNPCT* pct = static_cast<TYRNPCTLayer*>(layer)->GetPCTRef();
  EXPECT_EQ(pct->GetEntriesRef()[0].red, 77);
  pct->SetKnownPCT(kGreyRampPCT, 0, 255);
  EXPECT_EQ(tabletest::Store().writes[2], 1);
  // Byte 512 + 40 is blue of entry 40: 40 in the grey ramp and 0 in the red one, so it shows which
  // table was written last.
  EXPECT_EQ(tabletest::Store().pct[512 + 40], 40);

  // While held, a change leaves the write count at 1; Commit then raises it to 2.
  layer->SetHoldTillCommit(1);
  pct->SetKnownPCT(kRedRampPCT, 0, 255);
  EXPECT_EQ(tabletest::Store().writes[2], 1);
  layer->Commit();
  EXPECT_EQ(tabletest::Store().writes[2], 2);
  EXPECT_EQ(tabletest::Store().pct[512 + 40], 0);
  GDBCloseTYRNFile(fp);
  fpDealloc(fp);
}

// The installation's colour list and colour schemes are found and read.
TEST_F(PCTTest, InstalledColourFilesFillTables) {
  IDBRegister();
  TYRNInstallPCTHooks();
  TYRNPCT* pct = NewPCT();
  pct->SetKnownPCT(kColoursCfgPCT, 0, 255);
  EXPECT_GT(pct->GetSize(), 2);
  EXPECT_EQ(pct->GetEntriesRef()[1].red, 255);
  // Codes end at count - 1, so that one loads the last scheme and count itself is refused.
  const int count = TYRNPCT::GetNumberPredefinedPCTs();
  EXPECT_GT(count, kFirstPredefinedPCT);
  pct->SetKnownPCT(static_cast<TYRNKnownPCT>(count - 1), 0, 255);
  EXPECT_EQ(pct->GetSize(), 256);
  EXPECT_EQ(TYRNPCT::GetKnownPCT(count), -1);
}

}  // namespace tyrnpct_test

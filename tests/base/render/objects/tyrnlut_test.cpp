/*
 * Checks the look-up table object, the file layers that hold such tables, and the path from a
 * table call down to the file's segments and back. The first group works on bare tables: look-up,
 * entry order, the 256-byte classic form, breakpoints, saving as a tree, and undo. The second
 * opens fake files whose driver reads and writes one shared store, so a test changes a table
 * through its layer and then looks in the store for the effect. That store outlives a single test,
 * so the fixture resets it before each one. The last tests use a real file on disk and a fresh
 * process.
 */
#include "base/render/objects/tyrnlut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/fptable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/xom/parsetree.h"
#include "render_testutil.h"
#include "tables_testutil.h"

namespace tyrnlut_test {

using rendertest::EventLog;

namespace {

const std::string kChanged = "LUT:" + std::to_string(JLUTChangedEvent::Code);

// Points must come in rising boundary order, though two may share a boundary to form a step, since
// SetEntries answers 0 otherwise. A failed ASSERT here returns from Fill alone, and the calling
// test runs on.
void Fill(TYRNLUT* lut, std::initializer_list<std::pair<double, double>> points) {
  std::vector<TYRNLUTEntry> entries;
  for (const auto& p : points) entries.emplace_back(p.first, p.second);
  ASSERT_EQ(lut->SetEntries(static_cast<int>(entries.size()), entries.data()), 1);
}

// Holds the raw pointers of the objects a test makes and destroys them in TearDown, which also
// runs when an ASSERT ends the test early. An object made by other means, such as one recreated
// from a tree, has to be pushed onto the list by the test itself.
class LUTTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (TYRNObject* o : objects) o->DestroyNow();
  }
  TYRNLUT* NewLUT(const char* name = "LUT") {
    TYRNLUT* lut = new TYRNLUT(nullptr, name);
    objects.push_back(lut);
    return lut;
  }
  std::vector<TYRNObject*> objects;
};

}  // namespace

// Between two entries the value runs linearly: on the step table 4.99 gives 4.99 / 5 * 10 = 9.98.
// At exactly 5 the later of the two entries counts, giving 20, and 7.5 lies halfway from 20 to 30,
// giving 25. Outside the boundaries the end values hold, and NaN answers 0.
TEST_F(LUTTest, LookUpInterpolatesClampsAndTakesStepsFromTheirRight) {
  TYRNLUT* ramp = NewLUT();
  EXPECT_EQ(ramp->LookUp(5), 0) << "an empty table";
  Fill(ramp, {{0, 0}, {10, 100}});
  TYRNLUT* step = NewLUT("Step");
  Fill(step, {{0, 0}, {5, 10}, {5, 20}, {10, 30}});
  struct Case {
    TYRNLUT* lut;
    double x;
    double expected;
  };
  const Case cases[] = {{ramp, 5, 50},   {ramp, -3, 0}, {ramp, 12, 100},    {ramp, NAN, 0},
                        {ramp, 10, 100}, {step, 5, 20}, {step, 4.99, 9.98}, {step, 7.5, 25}};
  for (const Case& c : cases) EXPECT_NEAR(c.lut->LookUp(c.x), c.expected, 1e-9) << c.x;
}

TEST_F(LUTTest, SetEntriesRefusesDisorderAndAnnouncesOnlyRealChanges) {
  TYRNLUT* lut = NewLUT();
  EventLog log;
  log.Watch(lut);
  // Boundary 1 after boundary 2 breaks the order. The whole call is refused, so not even the two
  // good entries before it are stored.
  const TYRNLUTEntry disordered[] = {{0, 0}, {2, 5}, {1, 9}};
  EXPECT_EQ(lut->SetEntries(3, disordered), 0);
  EXPECT_EQ(lut->GetSize(), 0);
  EXPECT_EQ(log.Count(kChanged), 0);

  const TYRNLUTEntry ordered[] = {{0, 0}, {1, 9}, {2, 5}};
  EXPECT_EQ(lut->SetEntries(3, ordered), 1);
  // The return value tells that the entries were accepted, not that they changed anything: it is 1
  // here too, while the event count stays at 1.
  EXPECT_EQ(lut->SetEntries(3, ordered), 1);
  EXPECT_EQ(log.Count(kChanged), 1) << "the same entries again change nothing";
}

TEST_F(LUTTest, ClassicFormClampsTruncatesAndSpansTheInputs) {
  TYRNLUT* lut = NewLUT();
  Fill(lut, {{0, 300}, {1, -4}, {2, 12.9}});
  unsigned char table[3] = {};
  // Three positions from 0 to 2 lie (2 - 0) / (3 - 1) = 1 apart, so they meet the three entries
  // exactly. 300 is held to 255, -4 to 0, and 12.9 loses its fraction and becomes 12, not 13.
  lut->GetClassicLUT(table, 0, 2, 3);
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[1], 0);
  EXPECT_EQ(table[2], 12);

  unsigned char classic[256];
  for (int i = 0; i < 256; ++i) classic[i] = static_cast<unsigned char>(255 - i);
  // The reverse direction makes one entry per byte and spreads the boundaries evenly from 0 to
  // 255, so the last entry sits at exactly 255.
  lut->SetClassicLUT(classic, 0, 255, 256);
  ASSERT_EQ(lut->GetSize(), 256);
  EXPECT_EQ(lut->GetEntriesRef()[255].dfBoundary, 255);
  unsigned char back[256];
  lut->GetClassicLUT(back, 0, 255, 256);
  // Building the strings from a pointer range keeps zero bytes, so the comparison covers the full
  // 256 values, and a failure prints both tables.
  EXPECT_EQ(std::string(back, back + 256), std::string(classic, classic + 256));
}

// The classic form is the look-up of each position, whichever way it
// finds the segment: positions on boundaries, on a step (two entries at
// one boundary), past both ends, falling positions and more entries than
// positions.
TEST_F(LUTTest, ClassicFormIsTheLookUpOfEachPosition) {
  std::vector<TYRNLUTEntry> many;
  // Forty entries with boundaries 0 to 273. The values jump up and down, and some pass 255 (entry
  // 8 is 296), so clamping is exercised as well.
  for (int i = 0; i < 40; ++i) many.emplace_back(i * 7.0, (i * 37) % 300);
  const struct {
    std::vector<TYRNLUTEntry> entries;
    double min, max;
    int count;
  } cases[] = {
      {{{10, 0}, {20, 100}, {20, 200}, {30, 255}}, 0, 40, 41},
      {{{0, 5}, {3, 250}, {3, 7}, {3, 90}, {9, 1}}, -2, 12, 29},
      {{{2, 2}, {4, 200}}, 4, 4, 1},
      {{{0, 0}, {255, 255}}, 0, 255, 256},
      {{{0, 255}, {100, 0}}, 255, 0, 256},
      {many, 0, 280, 9},
      {many, 0, 280, 300},
  };
  // The ranges are picked to hit particular places. From -2 to 12 in 29 positions the step is 0.5,
  // so position 10 lands on boundary 3, where three entries meet. Nine positions over 0 to 280 are
  // 35 apart and jump five entries at a time, while 300 positions visit most segments several
  // times.
  for (const auto& c : cases) {
    TYRNLUT* lut = NewLUT();
    ASSERT_EQ(lut->SetEntries(static_cast<int>(c.entries.size()), c.entries.data()), 1);
    std::vector<unsigned char> table(static_cast<size_t>(c.count));
    lut->GetClassicLUT(table.data(), c.min, c.max, c.count);
    // A single position has no spacing. Using 0 avoids dividing by zero and leaves that position
    // at the minimum.
    const double step = c.count > 1 ? (c.max - c.min) / (c.count - 1) : 0.0;
    for (int i = 0; i < c.count; ++i) {
      const double v = lut->LookUp(c.min + step * i);
      // Clamping comes before the cast, because converting a double outside the int range is
      // undefined. The cast itself drops the fraction, as the classic form does.
      const int expected = v > 255 ? 255 : v >= 0 ? static_cast<int>(v) : 0;
      EXPECT_EQ(table[static_cast<size_t>(i)], expected) << c.entries.size() << " entries, position " << i;
    }
  }
}

TEST_F(LUTTest, InterpolatedBreakpointsKeepTheCurve) {
  TYRNLUT* lut = NewLUT();
  EXPECT_EQ(lut->InterpolateBreakpoints(4), 4) << "an empty table stays empty";
  EXPECT_EQ(lut->GetSize(), 0);
  Fill(lut, {{0, 0}, {8, 8}});
  // The range 0 to 8 is cut into four parts and an entry is put at the end of each: 2, 4, 6 and 8.
  // The start of the range gets no entry of its own.
  EXPECT_EQ(lut->InterpolateBreakpoints(4), 4);
  ASSERT_EQ(lut->GetSize(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(lut->GetEntriesRef()[i].dfBoundary, 2.0 * (i + 1));
    EXPECT_DOUBLE_EQ(lut->GetEntriesRef()[i].dfValue, 2.0 * (i + 1)) << "the value at the entry's own boundary";
  }
}

TEST_F(LUTTest, SerializedTablesComeBackByClassName) {
  TYRNLUT* lut = NewLUT("LUTData");
  Fill(lut, {{0, 0}, {1.5, 255}});
  std::unique_ptr<PTNSubTree> tree(lut->SerializeTree());
  ASSERT_TRUE(tree);
  const std::string text = rendertest::TreeText(tree.get());
  EXPECT_NE(text.find("0 0"), std::string::npos) << text;
  EXPECT_NE(text.find("1.500000000000000e+00    2.550000000000000e+02"), std::string::npos) << text;

  TYRNObject* back = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), nullptr);
  ASSERT_TRUE(back && back->IsA("TYRNLUT"));
  // The recreated object belongs to the test from here on, so it joins the list that TearDown
  // destroys.
  objects.push_back(back);
  EXPECT_TRUE(static_cast<TYRNLUT*>(back)->IsSame(lut));

  // A count that the leaves do not back up: missing leaves read 0 0, and
  // nothing is made for entries beyond the last leaf; a negative count
  // makes an empty table.
  struct Case {
    int count;
    int expectedSize;
  };
  // The node below has leaves for entries 0 and 2, so the table can reach three entries at most. A
  // count of two billion therefore also ends at 3 rather than reserving memory for that many.
  const Case cases[] = {{3, 3}, {2000000000, 3}, {-5, 0}};
  for (const Case& c : cases) {
    PTNSubTree node("TYRNLUT");
    node.AddChild(new PTNString("Name", "Loaded"));
    PTNSubTree* info = new PTNSubTree("InstanceInfo");
    info->AddChild(new PTNInteger("EntryCount", c.count));
    info->AddChild(new PTNString("Entry-0", "0 10"));
    info->AddChild(new PTNString("Entry-2", "3 30"));
    node.AddChild(info);
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(&node, nullptr);
    ASSERT_TRUE(made) << c.count;
    objects.push_back(made);
    TYRNLUT* loaded = static_cast<TYRNLUT*>(made);
    ASSERT_EQ(loaded->GetSize(), c.expectedSize) << c.count;
    if (c.expectedSize == 3) {
      // The entries become (0, 10), (0, 0) and (3, 30). Look-up starts from the later entry at 0,
      // so 0.5 gives 0.5 / 3 * 30 = 5. Had entry 1 been skipped, the result would be about 13.3.
      EXPECT_DOUBLE_EQ(loaded->LookUp(0.5), 5.0) << "the missing entry reads 0 0";
    }
  }
}

TEST_F(LUTTest, UndoAndRedoRestoreTheEntries) {
  TYRNUndoManager::SetCurrent("LUTUndo");
  TYRNUndoManager* manager = TYRNUndoManager::Get();
  TYRNLUT* lut = NewLUT();
  Fill(lut, {{0, 0}, {255, 255}});
  lut->EnableUndo(1);
  manager->StartNewUndoStep("@Stretch:Stretch");
  // The mark has to come after the step is opened and before the table changes, because it records
  // the state that Undo goes back to.
  lut->UndoMark();
  Fill(lut, {{0, 255}, {255, 0}});
  EXPECT_EQ(manager->Undo(), 1);
  EXPECT_EQ(lut->LookUp(0), 0);
  EXPECT_EQ(manager->Redo(), 1);
  EXPECT_EQ(lut->LookUp(0), 255);
}

// ---- the layers ----

namespace {

// Opens fake files on the shared store and keeps their handles for TearDown. The store counts
// reads and writes, which lets a test tell a change kept in memory from one that reached the
// segment.
class TableLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tabletest::RegisterDrivers();
    TYRNInstallLUTHooks();
    TYRNInstallPCTHooks();
    tabletest::Store() = tabletest::TableStore();
    // An identity table makes the source of a value visible: an input of 200 answers 200 before a
    // test changes the table, and 55 once Invert has run.
    for (int i = 0; i < 256; ++i) tabletest::Store().lut[i] = static_cast<unsigned char>(i);
  }
  void TearDown() override {
    for (FILE* fp : handles) {
      // The file object is closed while its handle still exists, and the handle is released after
      // that.
      GDBCloseTYRNFile(fp);
      fpDealloc(fp);
    }
  }
  FILE* Open(int format, bool writable) {
    FILE* fp = tabletest::OpenFake(format, writable);
    handles.push_back(fp);
    return fp;
  }
  TYRNLUTLayer* LUTLayer(FILE* fp, int type = 170) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(type, tabletest::SegmentOf(type));
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(layer && layer->IsA("TYRNLUTLayer"));
    return static_cast<TYRNLUTLayer*>(layer);
  }
  static void Invert(TYRNLUT* lut) {
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
    lut->SetClassicLUT(table, 0, 255, 256);
  }
  std::vector<FILE*> handles;
};

}  // namespace

TEST_F(TableLayerTest, WritableFilesTakeEachChangeAtOnce) {
  TYRNLUTLayer* layer = LUTLayer(Open(tabletest::kTableFormat, true));
  EXPECT_EQ(layer->LookUp(200), 200) << "read from the segment";
  EXPECT_EQ(tabletest::Store().reads[1], 1);
  EXPECT_EQ(layer->GetModified(), 0) << "reading is no change";
  // Changing the table through the layer's reference is enough to start the write. No Commit
  // follows, and the modified mark is already back to 0 afterwards.
  Invert(layer->GetLUTRef());
  EXPECT_EQ(tabletest::Store().writes[1], 1);
  EXPECT_EQ(tabletest::Store().lut[0], 255);
  EXPECT_EQ(layer->GetModified(), 0);
}

TEST_F(TableLayerTest, HeldChangesWaitForCommitAndDiscardReadsAgain) {
  TYRNLUTLayer* layer = LUTLayer(Open(tabletest::kTableFormat, true));
  layer->SetHoldTillCommit(1);
  Invert(layer->GetLUTRef());
  EXPECT_EQ(tabletest::Store().writes[1], 0);
  EXPECT_NE(layer->GetModified(), 0);
  layer->Commit();
  EXPECT_EQ(tabletest::Store().writes[1], 1);
  EXPECT_EQ(tabletest::Store().lut[0], 255);
  layer->Commit();
  EXPECT_EQ(tabletest::Store().writes[1], 1) << "nothing left to write";

  // The constant table of 7s is still held, so DiscardChanges can drop it. The next look-up finds
  // the inverted table committed earlier, 255 at 0, and the write count stays at 1.
  Fill(layer->GetLUTRef(), {{0, 7}, {255, 7}});
  layer->DiscardChanges();
  EXPECT_EQ(layer->LookUp(0), 255) << "read again from the segment";
  EXPECT_EQ(layer->GetModified(), 0);
  EXPECT_EQ(tabletest::Store().writes[1], 1);
}

TEST_F(TableLayerTest, ReadOnlyFilesKeepChangesInMemory) {
  TYRNLUTLayer* layer = LUTLayer(Open(tabletest::kTableFormat, false));
  Invert(layer->GetLUTRef());
  EXPECT_EQ(layer->LookUp(0), 255);
  EXPECT_EQ(tabletest::Store().writes[1], 0);
  // The store still has its identity value 0 at input 0, while the layer already answers 255.
  EXPECT_EQ(tabletest::Store().lut[0], 0);
}

TEST_F(TableLayerTest, BreakPointLayersReadAndWriteTheirPoints) {
  tabletest::Store().lutPoints = {{0, 0}, {10, 100}};
  TYRNLUTLayer* layer = LUTLayer(Open(tabletest::kTableFormat, true), 172);
  EXPECT_TRUE(layer->IsA("TYRNBreakPointLUTLayer"));
  EXPECT_EQ(layer->LookUp(5), 50);
  // The three points reach the store as they are, not as 256 sampled values, so their number and
  // positions can be compared directly.
  Fill(layer->GetLUTRef(), {{0, 0}, {4, 8}, {10, 9}});
  ASSERT_EQ(tabletest::Store().lutPoints.size(), 3u);
  EXPECT_EQ(tabletest::Store().lutPoints[1].input, 4);
  EXPECT_EQ(tabletest::Store().lutPoints[1].output, 8);
}

TEST_F(TableLayerTest, MissingDriverSlotsAreError338NamingTheFunction) {
  FILE* fp = Open(tabletest::kBareFormat, true);
  TYRNFile* file = fp2TYRNFile(fp);
  struct Case {
    int type;
    const char* name;
  };
  // The layer itself can be had without the driver function. The error comes when the table is
  // first asked for, which is why just that part runs inside the trap.
  const Case cases[] = {{170, "GDBLutIO"}, {171, "GDBPctIO"}, {172, "GDBBreakPointLutIO"}, {173, "GDBBreakPointPctIO"}};
  for (const Case& c : cases) {
    TYRNLayer* layer = file->GetLayerRef(c.type, tabletest::SegmentOf(c.type));
    ASSERT_NE(layer, nullptr) << c.type;
    const int ok = IMPTrap([&] {
      if (layer->IsA("TYRNLUTLayer"))
        static_cast<TYRNLUTLayer*>(layer)->GetLUTRef();
      else
        static_cast<TYRNPCTLayer*>(layer)->GetPCTRef();
    });
    EXPECT_EQ(ok, 0) << c.name;
    EXPECT_EQ(imp_errno, 338) << c.name;
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.name), std::string::npos) << imp_errstring;
  }
}

// The table services of the data access layer run through the layers into
// the native segments, and the driver reads back what they wrote.
TEST(TableSegments, ClassicAndBreakPointTablesRoundTripThroughNativeSegments) {
  TYRNInstallLUTHooks();
  TYRNInstallPCTHooks();
  TempDir dir;
  const std::string path = dir.file("tables.zyq");
  FILE* created = IDBCreate(path.c_str(), 8, 8, 1, 0, 0, 0, "");
  ASSERT_NE(created, nullptr) << imp_errstring;
  int segments[4];
  // Segment t gets type 170 + t, so the array index matches the order of the four table calls
  // below.
  for (int t = 0; t < 4; ++t) segments[t] = IDBGDBSegCreate(created, "TABLE", "test table", 170 + t);
  IDBClose(created);

  unsigned char lut[256], pct[768];
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<unsigned char>(255 - i);
  // The products pass 255 and wrap: i = 37 gives 259, stored as 3.
  for (int i = 0; i < 768; ++i) pct[i] = static_cast<unsigned char>(i * 7);
  GDBLutBreakPoint lutPoints[] = {{0, 1}, {127.5, 200}, {255, 3}};
  GDBPctBreakPoint pctPoints[] = {{0, 1, 2, 3}, {50.25, 40, 50, 60}};

  FILE* fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_EQ(GDBLutIO(fp, 1, segments[0], lut), 1) << imp_errstring;
  EXPECT_EQ(GDBPctIO(fp, 1, segments[1], pct), 1) << imp_errstring;
  int kind = 1, count = 3;
  // The call wants the address of a pointer, which an array cannot supply. The same parameter
  // hands back an allocated buffer when reading.
  GDBLutBreakPoint* lp = lutPoints;
  EXPECT_EQ(GDBBreakPointLutIO(fp, 1, segments[2], &kind, &count, &lp), 1) << imp_errstring;
  count = 2;
  GDBPctBreakPoint* pp = pctPoints;
  EXPECT_EQ(GDBBreakPointPctIO(fp, 1, segments[3], &kind, &count, &pp), 1) << imp_errstring;
  GDBClose(fp);

  // The driver alone, without file objects, sees the tables.
  FILE* raw = IDBOpen(path.c_str(), "r");
  ASSERT_NE(raw, nullptr);
  unsigned char lutBack[256] = {}, pctBack[768] = {};
  IDBLutIO(raw, 0, segments[0], lutBack);
  IDBPctIO(raw, 0, segments[1], pctBack);
  EXPECT_EQ(std::string(lutBack, lutBack + 256), std::string(lut, lut + 256));
  EXPECT_EQ(std::string(pctBack, pctBack + 768), std::string(pct, pct + 768));
  GDBLutBreakPoint* lutRead = nullptr;
  // count was last set to 2, so the 3 expected below must come from this read. The buffer it
  // returns is the caller's to free.
  IDBBreakPointLutIO(raw, 0, segments[2], &kind, &count, &lutRead);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(lutRead[1].input, 127.5);
  EXPECT_EQ(lutRead[1].output, 200);
  std::free(lutRead);
  IDBClose(raw);

  // And the layers read them back through the data access layer.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBPctBreakPoint* pctRead = nullptr;
  EXPECT_EQ(GDBBreakPointPctIO(fp, 0, segments[3], &kind, &count, &pctRead), 1) << imp_errstring;
  ASSERT_EQ(count, 2);
  EXPECT_EQ(pctRead[1].value, 50.25);
  EXPECT_EQ(pctRead[1].blue, 60);
  std::free(pctRead);
  unsigned char again[256] = {};
  EXPECT_EQ(GDBLutIO(fp, 0, segments[0], again), 1);
  EXPECT_EQ(std::string(again, again + 256), std::string(lut, lut + 256));
  GDBClose(fp);
}

TEST(TableClasses, SavedTablesComeBackBeforeAnyTableExists) {
  // Earlier tests in this process have already made tables, which could hide a class that becomes
  // known only with its first object. A new process shows that the registration call alone is
  // enough.
  IN_FRESH_PROCESS([] {
    GDBRegisterWithTYRNRegistry();
    for (const char* cls : {"TYRNLUT", "TYRNPCT"}) {
      PTNSubTree node(cls);
      node.AddChild(new PTNString("Name", "Saved"));
      PTNSubTree* info = new PTNSubTree("InstanceInfo");
      info->AddChild(new PTNInteger("EntryCount", 1));
      // One leaf text serves both classes, since just the class of the recreated object is checked
      // here.
      info->AddChild(new PTNString("Entry-0", "5 7 8 9"));
      node.AddChild(info);
      TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(&node, nullptr);
      ASSERT_TRUE(made && made->IsA(cls)) << cls;
      made->DestroyNow();
    }
  });
}

}  // namespace tyrnlut_test

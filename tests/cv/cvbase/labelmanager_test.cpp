/*
 * Checks the label manager that a map keeps as a named child: how it is found, its label settings
 * with their changed flag, and the entries it stores with a label layer. The first two tests work
 * in memory. The last one creates a real file with a vector layer, writes entries through the
 * manager and reads them back both through its getters and straight from the segment's metadata.
 */
#include "cv/cvbase/labelmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "cv/cvbase/tyrnmap.h"
#include "testsupport.h"

namespace labelmanager_test {
namespace {

TEST(TYRNLabelManager, OneChildPerMapAndNoneForOtherObjects) {
  TYRNObject other(nullptr, "Other");
  EXPECT_EQ(TYRNMap::GetLabelManager(&other), nullptr);
  EXPECT_EQ(TYRNMap::GetLabelManager(nullptr), nullptr);
  auto* map = new TYRNMap(nullptr, "Map");
  TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetParent(), map);
  EXPECT_EQ(map->GetNamedChild("TYRNLabelManager"), manager);
  EXPECT_STREQ(manager->GetClassName(), "TYRNLabelManager");
  // Asking again returns the existing child and does not make a second one.
  EXPECT_EQ(TYRNMap::GetLabelManager(map), manager);
  map->DestroyNow();
}

TEST(TYRNLabelManager, NamesAttributesAndTheChangedFlag) {
  auto* map = new TYRNMap(nullptr, "Map");
  TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
  EXPECT_STREQ(manager->GetLabelName(), "Label_0");
  manager->SetLabelName("Towns");
  EXPECT_STREQ(manager->GetLabelName(), "Towns");
  manager->SetLabelName(nullptr);
  EXPECT_STREQ(manager->GetLabelName(), "Label_0");
  // The number answered is one more than the number set: 4 gives 5, and the default name becomes
  // Label_5.
  manager->SetLabelNumber(4);
  EXPECT_EQ(manager->GetLabelNumber(), 5);
  EXPECT_STREQ(manager->GetLabelName(), "Label_5");

  manager->SetLabelAttribute("Name");
  EXPECT_EQ(manager->IsChanged(), 1);
  // Names are compared without regard to case. An equal name clears the flag and keeps the old
  // spelling.
  manager->SetLabelAttribute("NAME");
  EXPECT_EQ(manager->IsChanged(), 0);
  EXPECT_STREQ(manager->GetLabelAttribute(), "Name");
  manager->SetLabelAttribute("Code");
  EXPECT_EQ(manager->IsChanged(), 1);

  struct Case {
    int value;
    int changedBefore;
    // The cases run in order on one manager, so each starts from the selection the last one left.
    // Going from 0 to 1 or from -1 to 1 sets the flag, while -1 leaves it as it was.
    int changedAfter;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {-1, 0, 0}, {-1, 1, 1}, {1, 0, 1}};
  for (const Case& c : cases) {
    manager->SetChanged(c.changedBefore);
    manager->SetSelectedOnly(c.value);
    EXPECT_EQ(manager->IsChanged(), c.changedAfter) << c.value;
    EXPECT_EQ(manager->GetSelectedOnly(), c.value);
  }
  map->DestroyNow();
}

TEST(TYRNLabelManager, LabelSegmentEntriesHaveDefaultsAndOneEntryPerKey) {
  ALLRegister();
  TempDir dir;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("labels.zyq").c_str(), 8, 8, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Labels", "D", "");
  ASSERT_NE(gdb, nullptr);
  auto* map = new TYRNMap(nullptr, "Map");
  TYRNLabelManager* manager = TYRNMap::GetLabelManager(map);
  // Without a label layer and then without the keys: the defaults.
  for (GDBLayer_t* layer : {static_cast<GDBLayer_t*>(nullptr), gdb}) {
    manager->SetLabelGDBLayer(layer);
    EXPECT_EQ(manager->GetLinePosition(), 2);
    EXPECT_EQ(manager->GetLineAlignment(), 3);
    EXPECT_EQ(manager->GetOffsetParameter("POINT_OFFSET_X"), 0.0);
  }
  manager->WriteOffsets("POINT", 1.5, -2.0);
  // Writing the same keys again replaces the values, so two entries remain after four writes.
  manager->WriteOffsets("POINT", 2.5, 4.0);
  manager->WriteLabelEntry("LINE_POSITION", "1");
  EXPECT_EQ(manager->GetOffsetParameter("POINT_OFFSET_X"), 2.5);
  EXPECT_EQ(manager->GetOffsetParameter("POINT_OFFSET_Y"), 4.0);
  EXPECT_EQ(manager->GetLinePosition(), 1);
  StringList entries = GDBMetaDataIO(fp, 0, 116, gdb->nSegment, nullptr);
  int offsets = 0;
  // rfind with position 0 matches only at the start of the entry, so this counts the entries whose
  // key begins with the prefix.
  for (int i = 0; entries && entries[i]; ++i) offsets += std::string(entries[i]).rfind("POINT_OFFSET_", 0) == 0;
  EXPECT_EQ(offsets, 2);
  DestroyStringList(entries);
  // The manager still holds the layer pointer, so the map goes before the file is closed.
  map->DestroyNow();
  GDBClose(fp);
}

}  // namespace
}  // namespace labelmanager_test

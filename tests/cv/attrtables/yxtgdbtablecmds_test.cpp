#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "wux/events.h"
#include "wux/menu.h"

namespace yxtgdbtablecmds_test {
namespace {

std::vector<std::string> gWarnings;
void KeepWarning(const char* text) { gWarnings.push_back(text ? text : ""); }

class TableCommandsTest : public attrtabletest::AttrTableTest<YXTGDBTable> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    gWarnings.clear();
    InstallIMPWarningHandler(KeepWarning);
  }
  void TearDown() override {
    PopIMPWarningHandler();
    AttrTableTest::TearDown();
  }
  // An entry chosen as a user does; its command runs from the queue.
  void Select(WUXPopupItem* menu, const char* entry) {
    auto* item = static_cast<WUXElement*>(menu->FindElement(entry));
    ASSERT_NE(item, nullptr) << entry;
    auto* e = new WUXSelectEvent;
    e->button = 1;
    item->SendEvent(e);
    for (int i = 0; i < 100 && dispatcher.Dispatch(EvLow); ++i) {
    }
  }
  std::vector<int> Selection() {
    const int* ids = GDBGetLayerSelectionRef(gdb);
    return std::vector<int>(ids, ids + std::max(0, GDBGetLayerSelectionCount(gdb)));
  }
  void OnCell(int column, int row) {
    Fetch(0, 0, 4, table->GetRowCount());
    table->SetClickedCell(column, row);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

}  // namespace

TEST_F(TableCommandsTest, MenusHoldTheirEntriesAndSelectAllNeedsAnUnselectedShape) {
  AddShape("a", 1, 1);
  AddShape("b", 2, 2);
  MakeTable();
  EXPECT_EQ(table->GetCellMenu()->FindElement("SCPSavePlumbrinProject"), nullptr) << "debug level 0";
  EXPECT_NE(table->GetFieldMenu()->FindElement("SFPTableDefinition"), nullptr);
  auto* selectAll = static_cast<WUXElement*>(table->GetRecordMenu()->FindElement("SRPSelectAll"));
  ASSERT_NE(selectAll, nullptr);
  table->UpdateRecordMenu(0);
  EXPECT_TRUE(selectAll->IsSensitive());
  Select(table->GetRecordMenu(), "SRPSelectAll");
  EXPECT_EQ(Selection().size(), 2u);
  table->UpdateRecordMenu(0);
  EXPECT_FALSE(selectAll->IsSensitive());
  EXPECT_TRUE(static_cast<WUXElement*>(table->GetRecordMenu()->FindElement("SRPClearSelected"))->IsSensitive());
}

TEST_F(TableCommandsTest, TheSaveEntryExistsOnlyWithDebugging) {
  DebugON();
  MakeTable();
  const int debugging = GetDebugMode();
  DebugRESTORE();
  if (!debugging) GTEST_SKIP() << "the debug switch does not set the debug level here";
  EXPECT_NE(table->GetCellMenu()->FindElement("SCPSavePlumbrinProject"), nullptr);
}

TEST_F(TableCommandsTest, QueryByCurrentValue) {
  const int exact = AddShape("O'Brien", 1, 0.1234567);
  const int rounded = AddShape("plain", 2, 0.123457);
  MakeTable();
  OnCell(3, 0);
  Select(table->GetCellMenu(), "SCPQueryByCurrent");
  // The value goes into the query with six decimals.
  const std::vector<int> found = Selection();
  EXPECT_NE(std::find(found.begin(), found.end(), rounded), found.end());
  (void)exact;

  OnCell(1, 0);
  Select(table->GetCellMenu(), "SCPQueryByCurrent");
  EXPECT_EQ(Selection(), std::vector<int>{exact}) << "a quote inside the text keeps the query whole";
  OnCell(1, 0);
  Select(table->GetCellMenu(), "SCPQueryByExcludingCurrent");
  EXPECT_EQ(Selection(), std::vector<int>{rounded});
}

TEST_F(TableCommandsTest, ExcludingTheOnlyShapeByItsIdSelectsNothing) {
  AddShape("only", 1, 1);
  MakeTable();
  OnCell(0, 0);
  Select(table->GetCellMenu(), "SCPQueryByExcludingCurrent");
  EXPECT_TRUE(Selection().empty());
  OnCell(0, 0);
  Select(table->GetCellMenu(), "SCPQueryByCurrent");
  EXPECT_EQ(Selection().size(), 1u);
}

TEST_F(TableCommandsTest, ViewingAnEmptyOrMissingFileWarns) {
  const std::string empty = home.path() + "/empty.txt";
  { std::ofstream(empty).flush(); }
  struct Case {
    std::string value;
    std::string warning;
  } cases[] = {{empty, "File is empty: "}, {home.path() + "/nothing here.txt", "File does not exist: "}};
  for (const Case& c : cases) {
    gWarnings.clear();
    const int id = AddShape(c.value.c_str(), 1, 1);
    MakeTable();
    OnCell(1, table->GetRowCount() - 1);
    table->UpdateCellMenu(table->GetRowCount() - 1, 1);
    EXPECT_TRUE(static_cast<WUXElement*>(table->GetCellMenu()->FindElement("SCPViewFile"))->IsSensitive());
    Select(table->GetCellMenu(), "SCPViewFile");
    ASSERT_EQ(gWarnings.size(), 1u) << c.value;
    EXPECT_NE(gWarnings[0].find(c.warning + c.value), std::string::npos) << gWarnings[0];
    GDBDeleteShape(gdb, id);
  }
}

// A driver that could delete fields; the menu's Delete still deletes none.
int DeleteNothing(GDBLayer_t*, const char*) { return 0; }

TEST_F(TableCommandsTest, TheFieldMenusDeleteWarnsAndLeavesTheFieldsToTheDefinitionDialog) {
  GDBInfo_s deleting = *gdb->psInfo;
  deleting.DeleteField = DeleteNothing;
  GDBInfo_s* own = gdb->psInfo;
  gdb->psInfo = &deleting;
  GDBSetAreaField(gdb, "Area");
  AddShape("a", 1, 1);
  MakeTable();
  auto* entry = static_cast<WUXElement*>(table->GetFieldMenu()->FindElement("SFPDelete"));
  ASSERT_NE(entry, nullptr);
  struct Case {
    int column;
    bool sensitive;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    table->UpdateFieldMenu(c.column);
    EXPECT_EQ(entry->IsSensitive() != 0, c.sensitive) << "column " << c.column;
  }
  table->SetClickedCell(2, -1);
  table->UpdateFieldMenu(2);
  Select(table->GetFieldMenu(), "SFPDelete");
  gdb->psInfo = own;
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("GDBDeleteField() for field 2 is not implemented.\n"), std::string::npos) << gWarnings[0];
  EXPECT_EQ(GDBGetNumFields(gdb), 3);
  EXPECT_EQ(GDBGetFieldIndex(gdb, "Count"), 1);
}

TEST_F(TableCommandsTest, SortingAndHidingChangeTheViewOnly) {
  const int a = AddShape("b", 2, 1), b = AddShape("a", 1, 2);
  MakeTable();
  table->SetClickedCell(1, -1);
  table->SetHighlight(1, -1, 1, 1, 0, 1);
  Select(table->GetFieldMenu(), "SFPSortAscending");
  EXPECT_EQ(Order(), (std::vector<int>{b, a}));
  Select(table->GetFieldMenu(), "SFPSortDescending");
  EXPECT_EQ(Order(), (std::vector<int>{a, b}));
  Select(table->GetFieldMenu(), "SFPHide");
  EXPECT_FALSE(table->IsColumnVisible(1));
  EXPECT_EQ(Value(a, attrtabletest::kName), "b");
  EXPECT_EQ(Value(b, attrtabletest::kName), "a");
  EXPECT_EQ(GDBGetNumFields(gdb), 3);
}

TEST_F(TableCommandsTest, NewAndDeletedRecordsGoThroughTheMapLayer) {
  GDBSetLayerType(gdb, 7);
  layer->SetWritable(1);
  const int a = AddShape("a", 1, 1), b = AddShape("b", 2, 2);
  AddShape("c", 3, 3);
  MakeTable();
  table->UpdateRecordMenu(0);
  EXPECT_TRUE(static_cast<WUXElement*>(table->GetRecordMenu()->FindElement("SRPAddNew"))->IsSensitive());
  Select(table->GetRecordMenu(), "SRPAddNew");
  EXPECT_EQ(GDBGetNumShapes(gdb), 4);
  const int both[] = {a, b};
  GDBSetLayerSelection(gdb, both, 2);
  Select(table->GetRecordMenu(), "SRPDelete");
  EXPECT_EQ(GDBGetNumShapes(gdb), 2);
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_TRUE(Selection().empty());
  ASSERT_EQ(manager->Undo(), 1) << "one undo step for both";
  EXPECT_EQ(GDBGetNumShapes(gdb), 4);
}

TEST_F(TableCommandsTest, MosaicProjectListsThePhotosOfTheSelectedRows) {
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) {
    IDBRegister();
    const std::string image = home.path() + "/photo" + std::to_string(i) + ".zyq";
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, image.c_str(), 4 + i, 3, 1, 1, "");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    ids.push_back(AddShape(image.c_str(), i, i));
  }
  MakeTable();
  const std::string project = home.path() + "/mosaic.prj";
  GDBSetLayerSelection(gdb, ids.data(), 3);
  OnCell(1, 0);
  ASSERT_TRUE(table->WriteMosaicProject(project.c_str()));
  std::string text = Read(project);
  EXPECT_EQ(text.rfind("; Plumbrin Project File\n; ** DO NOT EDIT THIS FILE **\n\nVersion: Plumbrin V7.0.0\n", 0), 0u);
  EXPECT_EQ(Count(text, "\nPhoto:\n{\n"), 3);
  for (int id : ids) EXPECT_EQ(Count(text, "Id: \"" + std::to_string(id) + "\"\n"), 2) << id;
  EXPECT_NE(text.find("Size: 5 3\n"), std::string::npos);
  EXPECT_NE(text.find("DEMFile: \"\" 0 \n"), std::string::npos);
  EXPECT_EQ(Count(text, "}\n\n"), 6 + 26);
  EXPECT_NE(text.find("Resolution: 1000.000000\n"), std::string::npos);

  GDBSetLayerSelection(gdb, nullptr, 0);
  OnCell(2, 0);
  ASSERT_TRUE(table->WriteMosaicProject(project.c_str()));
  text = Read(project);
  EXPECT_EQ(Count(text, "\nPhoto:\n"), 0) << "no selection and no GeoRaster cell";
  EXPECT_NE(text.find("AutoSave: 1 900.000000\n"), std::string::npos);

  const std::string nowhere = home.path() + "/no folder/mosaic.prj";
  EXPECT_FALSE(table->WriteMosaicProject(nowhere.c_str()));
  EXPECT_FALSE(std::ifstream(nowhere).good());
  EXPECT_FALSE(gWarnings.empty());
}

}  // namespace yxtgdbtablecmds_test

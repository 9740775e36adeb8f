#include "cv/panels/caltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnlayer.h"
#include "headlessapp.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"

namespace caltable_test {

namespace {

// A channel of no file: the table only asks whether a raster is given.
struct Channel : TYRNLayer {
  Channel() : TYRNLayer(nullptr, nullptr, "Channel", 1, 2) {}
};

struct Field {
  const char* name;
  int type;
};

class CalTableTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    MRYRegister();
  }
  void TearDown() override {
    if (table) table->DestroyNow();
    if (fp) GDBClose(fp);
    HeadlessAppTest::TearDown();
  }
  // A table over a layer in memory with the fields, in the form.
  YXTCalTable* Make(const std::vector<Field>& fields, int advanced) {
    if (table) table->DestroyNow();
    if (fp) GDBClose(fp);
    fp = GDBCreate(GDB_FORMAT_MEMORY, "cal", 10, 10, 0, 1, "");
    gdb = GDBCreateLayer(fp, "L", "D", "");
    for (const Field& f : fields) GDBAddField(gdb, f.name, f.type, nullptr);
    table = new YXTCalTable(toplevel, "CalT", gdb, advanced, 0,
                            WUXResList(wuxKeyFromList, wuxXSize, 400, wuxYSize, 200, wuxEnd));
    return table;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (int r = 0; r < table->GetRowCount(); ++r) v.push_back(table->GetRowName(r));
    return v;
  }
  void Choose(WUXElement* entry) { entry->SendEvent(new WUXSelectEvent(entry)); }
  WUXElement* Entry(WUXParent* menu, const char* name) {
    auto* found = static_cast<WUXElement*>(menu->FindElement(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  FILE* fp = nullptr;
  GDBLayer_t* gdb = nullptr;
  YXTCalTable* table = nullptr;
};

// The rows a layer gives: integer lists are left out; a raster has the
// single row of its pixel value.
TEST_F(CalTableTest, RowsLeaveOutIntegerListsAndARasterHasOnlyThePixelValue) {
  struct Case {
    std::vector<Field> fields;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {{{"Ids", GDB_FIELD_COUNTED_INT}}, {}},
      {{{"Name", GDB_FIELD_STRING}, {"Ids", GDB_FIELD_COUNTED_INT}, {"Area", GDB_FIELD_DOUBLE}}, {"Name", "Area"}},
  };
  for (int advanced = 0; advanced <= 1; ++advanced)
    for (const Case& c : cases) {
      Make(c.fields, advanced);
      EXPECT_EQ(Names(), c.rows);
      EXPECT_EQ(table->GetRowCount(), static_cast<int>(c.rows.size()));
    }
  Make({{"Name", GDB_FIELD_STRING}, {"Ids", GDB_FIELD_COUNTED_INT}, {"Area", GDB_FIELD_DOUBLE}}, 0);
  EXPECT_EQ(table->RowFieldIndex, (std::vector<int>{0, 2}));
  EXPECT_EQ(table->GetRowFieldIndex(1), 2);
  EXPECT_EQ(table->RowFunction, (std::vector<int>{-1, -1})) << "every field starts ignored";

  auto* raster = new Channel;
  table->SetLayer(nullptr, raster);
  EXPECT_EQ(Names(), std::vector<std::string>{"PixelValue"});
  EXPECT_EQ(table->RowFieldIndex, std::vector<int>{0});
  raster->DestroyNow();
}

// What each form offers a text field against a number: the function list
// of the simple form and the cells that apply in the advanced form.
TEST_F(CalTableTest, ATextFieldOffersFirstLastAndModeOnly) {
  Make({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}}, 0);
  EXPECT_EQ(table->FunctionChoices(0), "First|Last|Mode|Ignore");
  EXPECT_EQ(table->FunctionChoices(1), "First|Last|Sum|Mean|Min|Max|Mode|Median|Std Dev|Ignore");
  table->ChooseFunction(1, "Std Dev");
  EXPECT_EQ(table->RowFunction[1], 9);
  table->ChooseFunction(1, "Ignore");
  EXPECT_EQ(table->RowFunction[1], -1);

  Make({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}}, 1);
  EXPECT_EQ(table->RowFunctions[0], (std::array<int, 11>{-1, 0, 0, -1, -1, -1, -1, 0, -1, -1, -1}));
  table->CellPressed(3, 0, 1, 0, 0);  // Sum of the text field
  EXPECT_EQ(table->RowFunctions[0][3], -1) << "a click on a cell that does not apply does nothing";
  table->CellPressed(3, 1, 1, 0, 0);
  EXPECT_EQ(table->RowFunctions[1][3], 1);
  // Based on empties the row's statistics, and unchecking keeps them empty.
  table->CellPressed(-1, 1, 1, 0, 0);
  EXPECT_EQ(table->RowFunctions[1], (std::array<int, 11>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
  table->CellPressed(-1, 1, 1, 0, 0);
  EXPECT_EQ(table->RowFunctions[1][0], -1);
  EXPECT_EQ(table->RowFunctions[1][3], 0);
}

// From the corner's menu Check All makes every field Based on; Uncheck All
// on a column leaves the Based-on rows with their statistics at 0.
TEST_F(CalTableTest, CheckAllFromTheCornerAndUncheckAllOnAColumn) {
  Make({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}, {"Count", GDB_FIELD_INTEGER}}, 0);
  table->CellPressed(-1, -1, 3, 10, 10);
  Choose(Entry(table->GetBasedOnMenu(), "CheckAll"));
  EXPECT_EQ(table->RowFunction, (std::vector<int>{0, 0, 0}));
  Choose(Entry(table->GetBasedOnMenu(), "UncheckAll"));
  EXPECT_EQ(table->RowFunction, (std::vector<int>{-1, -1, -1}));

  Make({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}, {"Count", GDB_FIELD_INTEGER}}, 1);
  table->CellPressed(-1, 2, 1, 0, 0);    // Count becomes Based on
  table->CellPressed(4, -1, 3, 10, 10);  // Mean's heading
  Choose(Entry(table->GetBasedOnMenu(), "CheckAll"));
  EXPECT_EQ(table->RowFunctions[1][4], 1);
  EXPECT_EQ(table->RowFunctions[0][4], -1) << "Mean does not apply to text";
  EXPECT_EQ(table->RowFunctions[2][4], 0) << "a Based-on row keeps its entries";
  table->CellPressed(4, -1, 3, 10, 10);
  Choose(Entry(table->GetBasedOnMenu(), "UncheckAll"));
  EXPECT_EQ(table->RowFunctions[1][4], 0);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(table->RowFunctions[2][c], 0) << c;
  table->CellPressed(-1, -1, 3, 10, 10);
  Choose(Entry(table->GetBasedOnMenu(), "CheckAll"));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(table->RowFunctions[r][0], 0) << r;
}

// Sorting ascending goes by bytes (upper case first); sorting back to the
// first order, each field keeps its choice.
TEST_F(CalTableTest, SortingAscendingAndBackKeepsEveryChoice) {
  Make({{"beta", GDB_FIELD_DOUBLE},
        {"Zeta", GDB_FIELD_DOUBLE},
        {"alpha", GDB_FIELD_STRING},
        {"AREA", GDB_FIELD_INTEGER},
        {"gamma", GDB_FIELD_DOUBLE}},
       0);
  table->ChooseFunction(0, "Sum");     // beta
  table->ChooseFunction(2, "Last");    // alpha
  table->ChooseFunction(3, "Max");     // AREA
  table->ChooseFunction(4, "Min");     // gamma
  table->CellPressed(-1, 1, 1, 0, 0);  // Zeta Based on
  Choose(Entry(table->GetAttributeMenu(), "SortAscending"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"AREA", "Zeta", "alpha", "beta", "gamma"}));
  EXPECT_EQ(table->RowFieldIndex, (std::vector<int>{3, 1, 2, 0, 4}));
  EXPECT_EQ(table->RowFunction, (std::vector<int>{6, 0, 2, 3, 5}));
  Choose(Entry(table->GetAttributeMenu(), "SortDescending"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"gamma", "beta", "alpha", "Zeta", "AREA"}));
  Choose(Entry(table->GetAttributeMenu(), "SortNone"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"beta", "Zeta", "alpha", "AREA", "gamma"}));
  EXPECT_EQ(table->RowFunction, (std::vector<int>{3, 0, 2, 6, 5}));
  EXPECT_EQ(table->GetRowFieldIndex(3), 3);
}

// The Function menu's All Sum sets the numeric rows and leaves text rows.
TEST_F(CalTableTest, AllSumFromTheFunctionMenuLeavesTextRows) {
  Make({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}, {"Count", GDB_FIELD_INTEGER}}, 0);
  table->ChooseFunction(0, "First");
  table->ChooseMenuFunction("ASum");
  EXPECT_EQ(table->RowFunction, (std::vector<int>{1, 3, 3}));
  table->ChooseMenuFunction("ACIgnore");
  EXPECT_EQ(table->RowFunction, (std::vector<int>{-1, 3, 3}));
  table->ChooseMenuFunction("ANMode");
  EXPECT_EQ(table->RowFunction, (std::vector<int>{-1, 7, 7}));
}

}  // namespace

}  // namespace caltable_test

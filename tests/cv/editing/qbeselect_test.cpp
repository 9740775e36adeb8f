/*
 * Checks the window that builds a query on a layer's fields statement by statement, selects the
 * matching shapes and keeps named equations in the layer's metadata. The fixture writes a small
 * data set once per test and closes it; a test then calls Open() with the access mode it needs,
 * which creates the QBESelect that the other helpers use. Statements go through the text builder,
 * become one query text, and the resulting selection is compared with what ogrinfo selects from
 * the same records. Faults are observed as warnings caught by a Warnings object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "cv/editing/qbeselect.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace qbeselect_test {
namespace {

// One row of test data, used both for the data set and for the CSV that ogrinfo reads, so the two
// cannot drift apart.
struct Record {
  double area;
  int cls;
  const char* name;
};

// The rows cover special cases: "b" and "B" differ only in case, "O'Brien" contains a quote, and
// CLASS 3 occurs three times, so lists of distinct values have something to merge. Tests refer to
// rows by position, so new rows belong at the end.
const Record kRecords[] = {{50, 3, "b"}, {150, 3, "a"}, {250, 1, "B"}, {120, 2, "O'Brien"}, {90, 3, "c"}};

class QBETest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    IDBRegister();
    path = dir.file("parcels.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "");
    ASSERT_NE(fp, nullptr);
    // This local hides the member of the same name, which stays null until Open() is called.
    GDBLayer_t* layer = GDBCreateLayer(fp, "Parcels", "Parcels", "");
    GDBAddField(layer, "AREA", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(layer, "CLASS", GDB_FIELD_INTEGER, nullptr);
    GDBAddField(layer, "NAME", GDB_FIELD_STRING, nullptr);
    // A list field, left without values here, to show that the builder does not offer it. It has
    // field index 3.
    GDBAddField(layer, "IDS", GDB_FIELD_COUNTED_INT, nullptr);
    for (const Record& r : kRecords) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetValue(layer, id, 0, r.area);
      GDBSetValue(layer, id, 1, r.cls);
      GDBSetValueString(layer, id, 2, r.name);
      // Kept in the order of kRecords, so ids[n] is the shape of record n.
      ids.push_back(id);
    }
    // The layer pointer ends with the file, so the segment number is kept to find the layer again
    // after reopening.
    segment = layer->nSegment;
    GDBClose(fp);
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize, 200, wuxEnd);
  }
  void TearDown() override {
    // The window works on a layer of the file, so it goes before the file is closed, and the
    // display goes last in the base class.
    delete qbe;
    qbe = nullptr;
    if (file) GDBClose(file);
    PixmapTest::TearDown();
  }
  // Can be called again within a test to reopen the data set. Everything obtained from the earlier
  // window or layer is invalid afterwards.
  void Open(const char* mode, int saveAllowed = 1) {
    delete qbe;
    qbe = nullptr;
    if (file) GDBClose(file);
    file = GDBOpen(path.c_str(), mode);
    ASSERT_NE(file, nullptr);
    layer = GDBGetLayer(file, segment);
    qbe = new QBESelect(window_, layer, saveAllowed, 0);
  }
  // Enters a statement as a user would, through the builder's text. The result is 1 when it was
  // added and 0 when it was refused.
  int Add(const char* text) {
    qbe->GetBuilder()->SetText(text, 0);
    return qbe->AddStatement();
  }
  WUXElement* Find(const char* name) { return qbe->GetWindow()->FindElement(name); }

  TempDir dir;
  std::string path;
  int segment = 0;
  std::vector<int> ids;
  FILE* file = nullptr;
  GDBLayer_t* layer = nullptr;
  QBESelect* qbe = nullptr;
};

TEST_F(QBETest, StatementsParseByTheGrammarAndReportEachFault) {
  Open("r+");
  // A long left side must give the same complaint as an empty one.
  const std::string longLeft(127, 'A');
  struct Case {
    std::string text;
    // 0 stands for a statement ending in AND, 1 for OR and -1 for a fault. The second case shows
    // that lower case and trailing blanks are accepted.
    int answer;
    const char* warning;
  } cases[] = {{"AREA>100 AND", 0, nullptr},
               {"AREA > 100 or  ", 1, nullptr},
               {"=5 AND", -1, "Operator in unexpected location.\n"},
               {longLeft + "=5 AND", -1, "Operator in unexpected location.\n"},
               {"   = 5 AND", -1, "Invalid LHS Attribute in statement.\n"},
               {"POP = 5 AND", -1, "Invalid LHS Attribute in statement.\n"},
               {"AREA > 100", -1, "No type (AND/OR) found at end of statement.\n"},
               {"AREA > 100 AND x", -1, "Garbage found after statement type.\n"},
               {"AREA 100 AND", -1, "No operator in statement.\n"}};
  for (const Case& c : cases) {
    // Created anew for each case, so the count of one warning belongs to this statement alone.
    Warnings warnings;
    EXPECT_EQ(qbe->ParseStatement(c.text.c_str()), c.answer) << c.text;
    if (c.warning) {
      ASSERT_EQ(warnings.seen.size(), 1u) << c.text;
      EXPECT_NE(warnings.seen[0].find(c.warning), std::string::npos) << warnings.seen[0];
    } else {
      EXPECT_TRUE(warnings.seen.empty()) << c.text;
    }
  }
}

// The ids ogrinfo selects with the where clause on a CSV of the same
// records (its feature ids count the rows from 1).
std::vector<int> OgrSelection(const std::string& csv, const std::string& where, const std::vector<int>& ids) {
  {
    // The inner block closes both streams, and so writes them out, before ogrinfo reads the files.
    std::ofstream out(csv);
    out << "AREA,CLASS,NAME\n";
    for (const Record& r : kRecords) {
      std::string name = r.name;
      out << r.area << "," << r.cls << ",\"" << name << "\"\n";
    }
    // Cutting three letters turns "parcels.csv" into "parcels.csvt", where OGR looks for the
    // column types. Without it the numbers would be read as text by default.
    std::ofstream types(csv.substr(0, csv.size() - 3) + "csvt");
    types << "Real,Integer,String\n";
  }
  // The condition contains characters such as > and parentheses that the shell would act on, so it
  // is quoted as one word.
  const std::string command = "ogrinfo -ro -q -al " + ShellWord(csv) + " -where " + ShellWord(where) + " 2>&1";
  std::vector<int> out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      int fid = 0;
      // Skips the layer name in the parentheses and reads the feature id; id 1 maps to ids[0].
      if (std::sscanf(line, "OGRFeature(%*[^)]):%d", &fid) == 1) out.push_back(ids[fid - 1]);
    }
    pclose(p);
  }
  return out;
}

TEST_F(QBETest, StatementsJoinIntoTheQueryAndOkSelectsWhatOgrSelects) {
  Open("r+");
  ASSERT_EQ(Add("AREA > 100 AND "), 1);
  // The connective at the end of a statement joins it to the next one, so the last one does not
  // appear in the query.
  EXPECT_EQ(qbe->BuildEquationText(1), "(AREA > 100)");
  ASSERT_EQ(Add("CLASS = 3 OR "), 1);
  EXPECT_EQ(qbe->BuildEquationText(1), "((AREA > 100) AND (CLASS = 3))");
  ASSERT_EQ(Add("NAME = \"B\" AND "), 1);
  const std::string query = qbe->BuildEquationText(1);
  // Grouping runs from the left, and the OR comes from the second statement. Double quotes around
  // the value become single quotes.
  EXPECT_EQ(query, "(((AREA > 100) AND (CLASS = 3)) OR (NAME = 'B'))");
  // With 0 the statements are joined as they were entered, including the last connective. This is
  // the form that Save() stores.
  EXPECT_EQ(qbe->BuildEquationText(0), "AREA > 100 AND CLASS = 3 OR NAME = \"B\" AND");
  {
    Warnings warnings;
    // The comparison ignores both case and connective: the list holds "CLASS = 3 OR".
    EXPECT_EQ(Add("class = 3 AND "), 0);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("Statement already exists in list.\n"), std::string::npos);
  }
  ASSERT_EQ(qbe->PerformQuery(), 1);
  const int* selected = GDBGetLayerSelectionRef(layer);
  std::vector<int> got(selected, selected + GDBGetLayerSelectionCount(layer));
  // Sorted because only the set of shapes matters, not the order of selection.
  std::sort(got.begin(), got.end());
  // Record 1 meets AREA > 100 and CLASS = 3, and records 0 and 2 match the name without regard to
  // case. Record 3 has class 2 and record 4 only area 90, so both stay out.
  const std::vector<int> expected = OgrSelection(dir.file("parcels.csv"), query, ids);
  // If ogrinfo could not run, the list would be empty; stopping here makes that visible.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
  // Both compare texts without regard to case.
  EXPECT_EQ(got, (std::vector<int>{ids[0], ids[1], ids[2]}));
}

TEST_F(QBETest, AQuoteInsideAValueStaysPartOfTheValue) {
  Open("r+");
  ASSERT_EQ(Add("NAME = \"O'Brien\" AND "), 1);
  ASSERT_EQ(qbe->PerformQuery(), 1);
  ASSERT_EQ(GDBGetLayerSelectionCount(layer), 1);
  EXPECT_EQ(GDBGetLayerSelectionRef(layer)[0], ids[3]);
}

TEST_F(QBETest, EquationsAreKeptInTheLayersMetadataAcrossReopening) {
  Open("r+");
  Add("AREA > 100 AND ");
  Add("NAME = \"a\" OR ");
  // Gives the number of the equation with that name, or the next free number: 1 while none is
  // stored, 2 for an unknown name once "Big" is there.
  EXPECT_EQ(qbe->FindEquationIndex("Anything"), 1);
  qbe->Save("Big");
  EXPECT_STREQ(GDBFetchMetaDataEntry(file, 116, segment, "QBE_NAME_1"), "Big");
  EXPECT_STREQ(GDBFetchMetaDataEntry(file, 116, segment, "QBE_EQUATION_1"), "AREA > 100 AND NAME = \"a\" OR");
  EXPECT_EQ(qbe->FindEquationIndex("big"), 1);
  EXPECT_EQ(qbe->FindEquationIndex("Unknown"), 2);
  {
    Warnings warnings;
    // The reserved name is refused in whatever case it is typed.
    EXPECT_EQ(qbe->ValidateNewEquationName("nEW"), 0);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("'nEW' is a reserved equation name.\n"), std::string::npos);
  }
  GDBSetMetaDataEntry(file, 116, segment, "QBE_NAME_2", "Broken");
  // Written past the window's own checks: the second statement has no operator, so it cannot be
  // parsed when loaded.
  GDBSetMetaDataEntry(file, 116, segment, "QBE_EQUATION_2", "AREA > 100 AND CLASS");
  Open("r+");
  EXPECT_EQ(qbe->GetEquationNames(), "@@New|Big|Broken");
  qbe->GetEquationMenu()->SetText("Big", 0);
  qbe->LoadEquation();
  EXPECT_EQ(qbe->GetStatements(), (std::vector<std::string>{"AREA > 100 AND", "NAME = \"a\""}));
  // The connective after the last statement is kept apart from it, as 1 for OR, so that text and
  // list can be put together again.
  EXPECT_EQ(qbe->GetPendingConnective(), 1);
  Warnings warnings;
  qbe->GetEquationMenu()->SetText("Broken", 0);
  qbe->LoadEquation();
  // One bad statement discards the whole equation, including its valid first part and the
  // statements loaded before.
  EXPECT_TRUE(qbe->GetStatements().empty());
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Could not load equation Broken.\n"), std::string::npos);
}

TEST_F(QBETest, ADataSetOpenForReadingCannotSaveAndKeepsSaveInsensitive) {
  Open("r");
  WUXElement* ok = Find("QBEOk");
  WUXElement* save = Find("QBESave");
  WUXElement* saveAs = Find("QBESaveAs");
  ASSERT_TRUE(ok && save && saveAs);
  EXPECT_FALSE(ok->IsSensitive());
  Add("AREA > 100 AND ");
  EXPECT_TRUE(ok->IsSensitive());
  EXPECT_FALSE(save->IsSensitive());
  EXPECT_FALSE(saveAs->IsSensitive());
  Warnings warnings;
  // Called directly although the button is insensitive, to show that Save() itself refuses as
  // well.
  qbe->Save("Any");
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Cannot save equation.  Layer is read-only.\n"), std::string::npos);
  // This replaces the window, so the buttons have to be looked up again below.
  Open("r+");
  EXPECT_FALSE(Find("QBESave")->IsSensitive());
  Add("AREA > 100 AND ");
  EXPECT_TRUE(Find("QBESave")->IsSensitive());
  EXPECT_TRUE(Find("QBESaveAs")->IsSensitive());
}

TEST_F(QBETest, TheBuilderOffersTheFieldsOperatorsAndDistinctValues) {
  Open("r+");
  WUXList* attributes = qbe->GetAttributeList();
  EXPECT_EQ(CountStringList(attributes->GetList()), 3);  // IDS is a counted list
  auto choose = [&](int row) {
    // Setting the selection is followed by explicit calls that fill the values and rebuild the
    // text. The -1 leaves no value chosen, so the statement shows an empty one, in quotes only for
    // the text field.
    attributes->SetSelection(row, 0, 0);
    qbe->FillValueList(0);
    qbe->GetValueList()->SetSelection(-1, 0, 0);
    qbe->UpdateStatementText();
  };
  choose(2);
  // "b" and "B" merge into the one met first, and sorting ignores case; by character code
  // "O'Brien" would come first.
  EXPECT_EQ(QBESelect::CollectFieldValues(layer, 2), (std::vector<std::string>{"a", "b", "c", "O'Brien"}));
  EXPECT_STREQ(qbe->GetBuilder()->GetText(), "NAME = \"\" AND ");
  choose(1);
  EXPECT_STREQ(qbe->GetBuilder()->GetText(), "CLASS =  AND ");
  EXPECT_EQ(QBESelect::CollectFieldValues(layer, 1), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(QBESelect::CollectFieldValues(layer, 3).empty());
  // Choosing an attribute sets the operators by its type.
  auto operators = [&](int row) {
    attributes->SetSelection(row, 0, 0);
    // The operators are set in answer to the select event, so here it has to be sent after the
    // selection.
    attributes->SendEvent(new WUXSelectEvent);
    std::string items;
    for (int i = 0;; ++i) {
      char* item = qbe->GetOperatorMenu()->GetOptionItemName(i);
      if (!item) break;
      items += (i ? "|" : "") + std::string(item);
      // Each name is handed over to the caller, who has to free it. A null name marks the end of
      // the menu.
      free(item);
    }
    return items;
  };
  EXPECT_EQ(operators(2), "=|<>");
  EXPECT_EQ(operators(0), "=|<|>|<=|>=|<>");
}

}  // namespace
}  // namespace qbeselect_test

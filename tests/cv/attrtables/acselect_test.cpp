// The calculators' expression model: keypad editing, the function lists,
// Single Value availability, the translation into programs and the
// expression library over a metadata store.
#include "cv/attrtables/acselect.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "cv/attrtables/acbandcompute.h"
#include "cv/attrtables/acfieldcompute.h"
#include "testsupport.h"

namespace {

// The dialog as the model sees it: the text and caret follow the model
// unless a case types into it.
struct FakeView : ACSelectView {
  std::string text;
  int caretLine = 0;
  int caretColumn = 0;
  std::string statusText;
  bool singleValueSensitive = true;
  std::vector<std::string> warnings;
  std::vector<std::string> questions;
  std::vector<std::string> informed;
  // What Ask returns for each question. A case sets it beforehand, as the overwrite case does with
  // 2 for Yes.
  int answer = 1;
  int beeps = 0;
  std::string ExpressionText() override { return text; }
  void SetExpressionText(const std::string& t) override { text = t; }
  // The view always reports a caret, so the model edits at the position held here, which a case
  // may set by hand to imitate a click.
  bool GetCaret(int* line, int* column) override {
    *line = caretLine;
    *column = caretColumn;
    return true;
  }
  void SetCaret(int line, int column) override {
    caretLine = line;
    caretColumn = column;
  }
  void SetStatus(const std::string& t) override { statusText = t; }
  void SetRunSensitive(bool) override {}
  void SetSaveSensitive(bool) override {}
  void SetStopSensitive(bool) override {}
  void SetSingleValueSensitive(bool on) override { singleValueSensitive = on; }
  bool SingleValuePressed() override { return false; }
  void Warn(const std::string& t) override { warnings.push_back(t); }
  // Title and text are kept as one string with a bar between them, so a case can compare both at
  // once. The third argument is not recorded.
  int Ask(const std::string& title, const std::string& t, const std::string&) override {
    questions.push_back(title + "|" + t);
    return answer;
  }
  void Inform(const std::string& title, const std::string& t) override { informed.push_back(title + "|" + t); }
  void Beep() override { ++beeps; }
};

// An expression store held in memory. Its entries are open to the cases, which fill them
// beforehand or check exactly which keys a save wrote.
struct MapStore : ACExpressionStore {
  std::map<std::string, std::string> entries;
  bool editable = true;
  int commits = 0;
  // A missing key gives null, which differs from a stored empty string. The pointer refers to the
  // map's own string and holds only until that entry is changed or erased.
  const char* Get(const char* key) override {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second.c_str();
  }
  // A null value erases the key instead of storing an empty text, so the number of entries counts
  // only what is really stored.
  void Set(const char* key, const char* value) override {
    if (value)
      entries[key] = value;
    else
      entries.erase(key);
  }
  void Commit() override { ++commits; }
  bool Editable() override { return editable; }
};

// The warnings reported through IMPError while a case runs.
struct Warnings {
  // The list is static because the handler below is a lambda without captures and has no object to
  // write to. All instances share it, so only one should be alive at a time.
  static std::vector<std::string>& List() {
    static std::vector<std::string> list;
    return list;
  }
  // The former setting is read in the initializer, before the body overwrites it. The list is
  // cleared because it would still hold the texts of an earlier case in the same process.
  Warnings() : formerGUI(GetIMPReportErrorGUI()) {
    SetIMPReportErrorGUI(1);
    List().clear();
    InstallIMPWarningHandler([](const char* text) { List().push_back(text); });
  }
  // Undoes the constructor: the handler is popped and the saved setting put back, so later cases
  // report as they did before.
  ~Warnings() {
    PopIMPWarningHandler();
    SetIMPReportErrorGUI(formerGUI);
  }
  int formerGUI;
};

class CalculatorModel : public ::testing::Test {
 protected:
  // The model is built without a view and gets one here, before the case body presses the first
  // key.
  void SetUp() override { calc.SetView(&view); }
  ACFieldCompute calc{nullptr};
  FakeView view;
};

// After an operand the model expects an operator. A digit is then refused through the status line
// and the text stays as it was, while an operator key makes room for the next operand.
TEST_F(CalculatorModel, TheKeypadRefusesADigitAfterAnOperandAndTogglesTheSign) {
  calc.InsertArgument("a");
  EXPECT_EQ(calc.GetMode(), ACSelect::kOperator);
  calc.KeypadPressed("7");
  EXPECT_NE(view.statusText.find("Not expecting '7' at this time."), std::string::npos) << view.statusText;
  EXPECT_EQ(view.text, "a");
  calc.KeypadPressed(" * ");
  calc.KeypadPressed("3");
  EXPECT_EQ(view.text, "a * 3");
  // P changes the sign of the operand just entered, not of the whole expression: 3 becomes -3, and
  // a second press brings back 3.
  calc.KeypadPressed("P");
  EXPECT_EQ(view.text, "a * -3");
  calc.KeypadPressed("P");
  EXPECT_EQ(view.text, "a * 3");
}

TEST_F(CalculatorModel, AFunctionsSlotsAreFilledInOrder) {
  calc.InsertFunction("Pow(a,b)");
  // Each parameter name is replaced by a blank that marks a slot. The blank stays when the slot is
  // filled, hence the space before a and b in the finished call.
  EXPECT_EQ(view.text, "Pow( , )");
  EXPECT_EQ(calc.PendingSlots(), 2);
  calc.InsertArgument("a");
  calc.InsertArgument("b");
  EXPECT_EQ(view.text, "Pow( a, b)");
  EXPECT_EQ(calc.PendingSlots(), 0);
  EXPECT_EQ(calc.GetMode(), ACSelect::kOperator);
}

TEST_F(CalculatorModel, ARelationalEntryWritesAnIfBlockWhoseSlotsTakeTheOperands) {
  // Entry 2 is the greater-than comparison. The block comes with its endif at once, and the slots
  // on either side of the operator are filled from left to right.
  calc.InsertRelational(2);
  ASSERT_EQ(calc.Lines().size(), 2u);
  EXPECT_EQ(calc.Lines()[0], "if (  >  ) then");
  EXPECT_EQ(calc.Lines()[1], "endif");
  calc.InsertArgument("area");
  calc.InsertArgument("100");
  EXPECT_EQ(calc.Lines()[0], "if ( area > 100 ) then");
}

TEST(CalculatorVariables, NamesRunFromnAThroughnAAAndLandAfterTheDeclarations) {
  // The expected names start at nA and dA, so the case runs in a process of its own where names
  // drawn by other cases cannot shift them.
  IN_FRESH_PROCESS([] {
    ACFieldCompute calc(nullptr);
    FakeView view;
    calc.SetView(&view);
    calc.InsertArgument("x");
    calc.UseVariableEntry("integer");
    ASSERT_EQ(calc.Lines().size(), 2u);
    EXPECT_EQ(calc.Lines()[0], "local integer nA");
    EXPECT_EQ(calc.Lines()[1], "x");
    // The new declaration goes below the existing one and above the expression, so x moves down to
    // the third line. The letters run separately for each type: the first double is dA although nA
    // is taken.
    calc.UseVariableEntry("double");
    EXPECT_EQ(calc.Lines()[1], "local double dA");
    // nA exists already. The first 25 rounds give nB to nZ, and the 26th has to go on with two
    // letters, nAA.
    for (int i = 1; i <= 26; ++i) calc.UseVariableEntry("integer");
    EXPECT_NE(calc.VariablesList().find("|nAA|"), std::string::npos) << calc.VariablesList();
    EXPECT_NE(calc.VariablesList().find("_______|"), std::string::npos);
  });
}

TEST_F(CalculatorModel, BackspaceAtTheStartOfASecondLineRemovesThatLine) {
  view.text = "a + b\nc * 2";
  view.caretLine = 1;
  view.caretColumn = 0;
  // The text was typed into the view without a sync, so the key press itself has to pick it up. At
  // column 0 the whole line "c * 2" goes instead of being joined to the one above, and the caret
  // lands behind "a + b", at column 5.
  calc.KeypadPressed("B");
  EXPECT_EQ(view.text, "a + b");
  EXPECT_EQ(calc.CurrentLine(), 0);
  EXPECT_EQ(calc.CurrentColumn(), 5);
}

TEST_F(CalculatorModel, SingleValueNeedsEveryFieldToBeAStatisticsArgument) {
  // An entry is the field's name, padding and a description. Only the name, the part before the
  // blanks, is what expressions refer to.
  calc.SetFieldEntries({"area       Area", "pop        Population"});
  struct Case {
    const char* text;
    bool sensitive;
  } cases[] = {
      {"FieldValueMean(area)", true}, {"area * 2", false}, {"PI * 2", true}, {"FieldValueMean(area) + pop", false}};
  // A field that stands outside a statistics call has no single value, so one bare pop rules out
  // the whole sum. PI * 2 names no field and therefore qualifies.
  for (const Case& c : cases) {
    view.text = c.text;
    calc.SyncFromText();
    EXPECT_EQ(calc.UpdateSingleValueAvailability(), c.sensitive) << c.text;
    EXPECT_EQ(view.singleValueSensitive, c.sensitive) << c.text;
  }
}

TEST(CalculatorCatalogue, CategoriesAndEntriesDependOnTheKind) {
  ACFieldCompute field(nullptr);
  ACBandCompute raster(nullptr);
  EXPECT_EQ(field.Categories().size(), 13u);
  EXPECT_EQ(raster.Categories().size(), 15u);
  // The raster form takes one argument more than the field form.
  EXPECT_EQ(field.FillFunctionList("Attribute Statistics").back(), "FieldValueWgtAvg(a,b)");
  EXPECT_EQ(raster.FillFunctionList("Attribute Statistics").back(), "FieldValueWgtAvg(a,b,c)");
  EXPECT_EQ(raster.FillFunctionList("Special Variables").front(), "@x - current pixel x");
  // A category that the calculator's kind does not have gives an empty list, not an error.
  EXPECT_TRUE(field.FillFunctionList("Special Variables").empty());
  EXPECT_EQ(field.FillFunctionList("Variables").size(), 4u);
}

// ------------------------------------------------------------- translation

TEST(CalculatorTranslation, PlainExpressionsDeclarationsAndIfBlocksBecomeResultCalls) {
  ACFieldCompute calc(nullptr);
  struct Case {
    const char* text;
    const char* program;
  } cases[] = {
      {"x * 2", "call Result(x * 2)"},
      {"local double a\na * 2", "local double a\ncall Result(a * 2)"},
      {"local double a\nlocal double b\n\na = 2\na * b", "local double a\nlocal double b\ncall Result(a = 2\na * b)"},
      {"if (x > 0) then\nx\nendif", "if (x > 0) then\nCall Result(x)\nelse\n   call SkipShape()\nendif"},
      {"if (x > 0) then\n1\nelse\n2\nendif", "if (x > 0) then\nCall Result(1)\nelse\nCall Result(2)\nendif"},
      {"if (x > 0) then\n1\nelse if (x < -5) then\n2\nendif\nendif",
       "if (x > 0) then\nCall Result(1)\nelse if (x < -5) then\nCall Result(2)\nendif\nendif"},
  };
  // Declarations stay in front and the expression goes into the Result call. In an if block each
  // branch is wrapped on its own, and a lone if without an else gains one that skips the shape.
  for (const Case& c : cases) EXPECT_EQ(calc.WrapResult(c.text), c.program) << c.text;
}

TEST(CalculatorTranslation, FieldNamesBecomeFieldCallsAndStatisticsArguments) {
  ACFieldCompute calc(nullptr);
  calc.SetFieldEntries({"area       Area", "pop        pop", "my.f       dotted"});
  struct Case {
    const char* text;
    const char* rewritten;
  } cases[] = {
      {"area * 2", "Field(\"area\", 0) * 2"},
      {"pop = NoData", "Field(\"pop\", 1) = NoData(1)"},
      {"FieldValueMean(area)", "FieldValueMean(\"area\")"},
      {"my.f + 1", "Field(\"my.f\", 0) + 1"},
      {"PI * 2", "PI * 2"},
  };
  // Only names from the entries are rewritten, so PI stays, and a name with a dot is taken whole.
  // Inside a statistics call the field becomes a quoted name. Compared with NoData, the Field
  // call's second argument is 1 instead of 0.
  for (const Case& c : cases) EXPECT_EQ(calc.RewriteFieldReferences(c.text), c.rewritten) << c.text;
  EXPECT_EQ(calc.BuildSingleValueProgram("FieldValueMean(area)"),
            "local double value\nvalue = FieldValueMean(\"area\")\nprint value");
}

TEST(CalculatorTranslation, TheRasterProgramAssignsTheTargetInsideAModel) {
  ACBandCompute calc(nullptr);
  struct Case {
    // The file written to. When it differs from the input file, the program opens the input and %1
    // becomes %{f, 1}. When it is empty, the program prints a single value instead of running a
    // model.
    const char* output;
    const char* text;
    // The bitmap channel that limits the assignment to pixels where it is 1, or null for no mask.
    const char* mask;
    const char* target;
    // When set, the target is written as a bitmap, with %% instead of %.
    int bitmap;
    int withStop;
    const char* program;
  } cases[] = {
      {"f.zyq", "%1 + %2", nullptr, "3", 0, 1, "MODEL ON \"f.zyq\"\n%3 = %1 + %2\ncall CheckStop()\nENDMODEL"},
      {"f.zyq", "%1 + %2", "5", "3", 0, 1,
       "MODEL ON \"f.zyq\"\nif (%%5(@x, @y) = 1) then\n%3 = %1 + %2\nendif\ncall CheckStop()\nENDMODEL"},
      {"f.zyq", "%1 + %2", nullptr, "3", 0, 0, "MODEL ON \"f.zyq\"\n%3 = %1 + %2\nENDMODEL"},
      {"f.zyq", "%1 * 2", nullptr, "7", 1, 1, "MODEL ON \"f.zyq\"\n%%7 = %1 * 2\ncall CheckStop()\nENDMODEL"},
      {"g.zyq", "%1 + %2", nullptr, "3", 0, 1,
       "local integer f\nf = DBOpen(\"f.zyq\")\nMODEL ON \"g.zyq\"\n%3 = %{f, 1} + %{f, 2}\ncall "
       "CheckStop()\nENDMODEL\ncall DBClose(f)\n"},
      {"f.zyq", "if (%1 > 10) then\n1\nelse\n0\nendif", nullptr, "3", 0, 0,
       "MODEL ON \"f.zyq\"\nif (%1 > 10) then\n%3 = 1\nelse\n%3 = 0\nendif\nENDMODEL"},
      {"", "ChanMean(%1)", nullptr, nullptr, 0, 1,
       "local integer f\nf = DBOpen(\"f.zyq\")\nlocal double value\nvalue = DBChanMean(f, 1)\nprint value\ncall "
       "DBClose(f)\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(calc.BuildModelProgram(c.output, c.text, c.mask, c.target, c.bitmap, "f.zyq", c.withStop), c.program)
        << c.text << " into " << c.output;
}

TEST(CalculatorTranslation, DatabaseNamesAndQuotedFileNames) {
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {{"2003.zyq", "i2003"},
               {"/d/dir.x/f.zyq", "f"},
               {"C:\\data\\my-file.zyq", "my_file"},
               {"averyverylongname.zyq", "averyverylon"}};
  // Folder and extension are dropped, a leading digit gets an i in front, a hyphen becomes an
  // underscore, and the name is cut to 12 characters, as in averyverylon.
  for (const Case& c : cases) EXPECT_EQ(ACSelect::MakeDatabaseName(c.file), c.name) << c.file;
  ACBandCompute calc(nullptr);
  // A quote in a file name stays inside the program's text; a line break
  // cannot be written in one and refuses the program.
  EXPECT_EQ(calc.BuildModelProgram("a\"b.zyq", "%1", nullptr, "2", 0, "a\"b.zyq", 0),
            "MODEL ON \"a\\\"b.zyq\"\n%2 = %1\nENDMODEL");
  EXPECT_EQ(calc.BuildModelProgram("a\nb.zyq", "%1", nullptr, "2", 0, "a\nb.zyq", 0), "");
}

TEST(CalculatorTranslation, AttributeStatisticsNeedAJoinedTable) {
  ACBandCompute calc(nullptr);
  Warnings warnings;
  ACJoinedTableSegment former =
      ACSetJoinedTableSegment([](const std::string&, int channel) { return channel == 2 ? 6 : -1; });
  EXPECT_EQ(calc.BuildModelProgram("f.zyq", "FieldValueMean(%4, area)", nullptr, "3", 0, "f.zyq", 0), "");
  ASSERT_FALSE(warnings.List().empty());
  EXPECT_NE(warnings.List().back().find("channel 4 is not a thematic raster."), std::string::npos);
  // The 6 from the lookup turns up as the segment in the translated call. That call needs a
  // database handle, so the file is opened although input and output are the same.
  EXPECT_EQ(calc.BuildModelProgram("f.zyq", "FieldValueMean(%2, area)", nullptr, "3", 0, "f.zyq", 0),
            "local integer f\nf = DBOpen(\"f.zyq\")\nMODEL ON \"f.zyq\"\n%3 = VECGetFieldValueMean(f, 6, "
            "\"area\")\nENDMODEL\ncall DBClose(f)\n");
  // The lookup is shared by the whole process, so the former one is put back for the cases that
  // follow.
  ACSetJoinedTableSegment(former);
}

// ----------------------------------------------------------- the library

TEST_F(CalculatorModel, ExpressionsAreStoredByNameAndComeBackAsLines) {
  MapStore store;
  calc.SetExpressionStore(&store);
  view.text = "a + b";
  // Text put straight into the view is unknown to the model until it is synced, and a save without
  // this would not be sure to store it.
  calc.SyncFromText();
  calc.SaveExpressionAs("sum");
  EXPECT_EQ(store.entries["AC_NAME_1"], "sum");
  EXPECT_EQ(store.entries["AC_EXPRESSION_1"], "a + b");
  EXPECT_EQ(calc.ExpressionName(), "sum");

  view.text = "local double dX\ndX * 2";
  calc.SyncFromText();
  view.answer = 2;  // Yes
  // Names are matched without regard to case, so SUM finds sum and asks first. After Yes it reuses
  // slot 1, the name takes the new spelling, and the line break is stored as a bar.
  calc.SaveExpressionAs("SUM");
  ASSERT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.questions[0], "Warning: Expression Exists!|OverWrite 'SUM'?");
  EXPECT_EQ(store.entries["AC_NAME_1"], "SUM");
  EXPECT_EQ(store.entries["AC_EXPRESSION_1"], "local double dX|dX * 2");

  calc.NewExpression();
  EXPECT_TRUE(calc.Lines().empty());
  // Loading ignores case too and splits the stored text at the bars into lines. The variables list
  // is filled again from the declaration it finds there.
  calc._LoadExpression("sum");
  ASSERT_EQ(calc.Lines().size(), 2u);
  EXPECT_EQ(calc.Lines()[1], "dX * 2");
  EXPECT_NE(calc.VariablesList().find("|dX|"), std::string::npos);
}

TEST_F(CalculatorModel, TheLibraryRefusesReservedNamesReadOnlyLayersAndAnEmptyList) {
  MapStore store;
  calc.SetExpressionStore(&store);
  Warnings warnings;
  EXPECT_TRUE(calc.OpenExpressionNames().empty());
  ASSERT_EQ(warnings.List().size(), 1u);
  EXPECT_NE(warnings.List()[0].find("No expressions exist for this layer."), std::string::npos);
  view.text = "a + b";
  calc.SyncFromText();
  // The store is still editable here, so the refusal can only come from the reserved name.
  calc.SaveExpressionAs("new");
  EXPECT_NE(warnings.List().back().find("'new' is a reserved expression name."), std::string::npos);
  EXPECT_TRUE(store.entries.empty());
  store.editable = false;
  calc.SaveExpressionAs("sum");
  EXPECT_NE(warnings.List().back().find("Cannot save expression.  Layer is read-only."), std::string::npos);
  EXPECT_TRUE(store.entries.empty());
}

TEST_F(CalculatorModel, SavingUnderAStoredNameRefillsItsSlot) {
  MapStore store;
  store.entries = {{"AC_NAME_1", "one"}, {"AC_EXPRESSION_1", "1"}, {"AC_NAME_2", "two"}, {"AC_EXPRESSION_2", "2"}};
  calc.SetExpressionStore(&store);
  view.text = "22";
  calc.SyncFromText();
  calc.SaveExpression("two");
  EXPECT_EQ(store.entries["AC_NAME_2"], "two");
  EXPECT_EQ(store.entries["AC_EXPRESSION_2"], "22");
  // Still two pairs: the save reused slot 2 and did not add a third. The count would also reveal a
  // missing key, since the lookups above insert any key they do not find.
  EXPECT_EQ(store.entries.size(), 4u);
}

}  // namespace
